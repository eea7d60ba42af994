#pragma once
// The fuzz targets linked into the test tree's replay program, by name (tests/fuzz/CMakeLists.txt
// writes the table: each target's LLVMFuzzerTestOneInput compiled under a name of its own).
#include <cstddef>
#include <cstdint>
#include <vector>

struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

const std::vector<FuzzTarget>& FuzzTargets();
