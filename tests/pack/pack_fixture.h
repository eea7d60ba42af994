#pragma once
// Base of the pack validator's suites: points the file layer at the built main.pak with the loc/
// override turned off, so a check sees exactly what ships.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "render/textures.h"

class BuiltPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        savedLoc_ = PakLocFolder();
        PakSetLocFolder("");
        packOpen_ = PakUseFile(KELV_PACK_FILE);
    }
    static void TearDownTestSuite() { PakSetLocFolder(savedLoc_); }
    void SetUp() override { ASSERT_TRUE(packOpen_) << GetPakFile().LastError(); }

    // A shipped BMP through the game's own reader, expected 24-bit with power-of-two sides.
    static BmpImage ReadBmp(const std::string& name) {
        std::vector<uint8_t> bytes;
        BmpImage img;
        std::string why;
        EXPECT_TRUE(PakReadAll(name, bytes)) << name << " missing from the pack";
        EXPECT_TRUE(bytes.size() > 28 && bytes[28] == 24) << name << " is not 24-bit";
        EXPECT_TRUE(img.Decode(bytes.data(), bytes.size(), &why)) << name << ": " << why;
        const auto pow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
        EXPECT_TRUE(pow2(img.width) && pow2(img.height)) << name;
        return img;
    }

    static inline std::string savedLoc_;
    static inline bool packOpen_ = false;
};
