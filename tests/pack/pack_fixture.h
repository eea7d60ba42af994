#pragma once
// Base of the pack validator's suites: points the file layer at the built main.pak with the loc/
// override turned off, so a check sees exactly what ships.
#include <gtest/gtest.h>

#include <string>

#include "core/data_table.h"
#include "core/pak_file.h"

class BuiltPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        savedLoc_ = PakLocFolder();
        PakSetLocFolder("");
        packOpen_ = PakUseFile(KELV_PACK_FILE);
    }
    static void TearDownTestSuite() { PakSetLocFolder(savedLoc_); }
    void SetUp() override { ASSERT_TRUE(packOpen_) << GetPakFile().LastError(); }

    static inline std::string savedLoc_;
    static inline bool packOpen_ = false;
};

// The built pack with its four tables loaded into the suite's own library.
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
