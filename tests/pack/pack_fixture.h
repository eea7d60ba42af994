#pragma once
// Base of the pack validator's suites: points the file layer at the built main.pak with the loc/
// override turned off, so a check sees exactly what ships.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "core/pak_file.h"
#include "render/textures.h"
#include "saved_pak_selection.h"

// Opens the built pack with the loc/ override off for the life of the object, then puts back the
// pack and the override folder it found.
class BuiltPackSelection {
public:
    BuiltPackSelection() {
        PakSetLocFolder("");
        open_ = PakUseFile(KELV_PACK_FILE);
    }
    bool Open() const { return open_; }

private:
    SavedPakSelection saved_; // taken before the constructor opens the built pack
    bool open_ = false;
};

class BuiltPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pack_ = new BuiltPackSelection; }
    static void TearDownTestSuite() {
        delete pack_;
        pack_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(pack_ && pack_->Open()) << GetPakFile().LastError(); }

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

    static inline BuiltPackSelection* pack_ = nullptr;
};

// The same with the data-table library over the pack's tables.
class BuiltPackTables : public BuiltPack {
protected:
    static void SetUpTestSuite() {
        BuiltPack::SetUpTestSuite();
        lib_ = new CSLibrary;
    }
    static void TearDownTestSuite() {
        delete lib_;
        lib_ = nullptr;
        BuiltPack::TearDownTestSuite();
    }
    static inline CSLibrary* lib_ = nullptr;
};

// Whether a texture side is a power of two, as the pictures the pack ships must be.
inline bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
