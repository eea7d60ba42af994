/*
 * Checks the pooled allocator: how sizes map to classes, how blocks are cut into nodes, and how
 * freed nodes are used again. Tests that count blocks or nodes use an allocator of their own; the
 * others go through the shared pools, where the size given on freeing picks the pool and so must
 * fall in the same class as the size requested.
 */
#include "core/pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

// Classes double from 16 bytes to 2048, and larger sizes give -1. Class 0 fits 1024 / 16 = 64
// nodes in a block; class 7 holds four nodes of 2048, 8192 bytes, behind an 8-byte link.
TEST(Pool, SizesMapToTheirClasses) {
    struct Case {
        size_t size;
        int classIndex;
    } cases[] = {{0, 0},  {1, 0},    {16, 0},   {17, 1},   {32, 1},
                 {33, 2}, {1024, 6}, {1025, 7}, {2048, 7}, {2049, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(CPoolAllocator::ClassOf(c.size), c.classIndex);
    }
    // A block holds max(1024, 4 x class) bytes of nodes after its link.
    EXPECT_EQ(CPoolAllocator::NodesPerBlock(0), 64u);
    EXPECT_EQ(CPoolAllocator::NodesPerBlock(4), 4u);
    EXPECT_EQ(CPoolAllocator::BlockBytes(7), 8u + 8192u);
}

// Uses a private allocator object so the shared pools' state does not matter.
TEST(Pool, FirstRequestCarvesABlockAndTheSixtyFifthAnother) {
    CPoolAllocator a{0, nullptr, nullptr, false};
    void* first = a.Alloc16();
    ASSERT_NE(a.BlockHead(), nullptr);
    EXPECT_EQ(static_cast<char*>(first),
              static_cast<char*>(a.BlockHead()) + CPoolAllocator::kLinkBytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 8, 0u);
    EXPECT_EQ(a.FreeCount(), 63u);
    EXPECT_EQ(a.BlockCount(), 1u);

    std::set<void*> seen{first};
    for (int i = 1; i < 64; ++i) seen.insert(a.Alloc16());
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(a.FreeCount(), 0u);
    EXPECT_EQ(a.BlockCount(), 1u);
    void* sixtyFifth = a.Alloc16();
    EXPECT_EQ(a.BlockCount(), 2u);
    EXPECT_EQ(seen.count(sixtyFifth), 0u);
    // Nodes come out of a block in address order.
    EXPECT_EQ(static_cast<char*>(a.Alloc16()), static_cast<char*>(sixtyFifth) + 16);
    a.ReleaseBlocks();
    EXPECT_EQ(a.BlockCount(), 0u);
}

TEST(Pool, FreedNodeIsReusedFirst) {
    CPoolAllocator a{3, nullptr, nullptr, false};
    void* x = a.Alloc128();
    void* y = a.Alloc128();
    a.Free128(x);
    a.Free128(y);
    // The free list works last in, first out: y was freed last and comes back first.
    EXPECT_EQ(a.Alloc128(), y);
    EXPECT_EQ(a.Alloc128(), x);
    a.ReleaseBlocks();
}

TEST(Pool, SharedPoolsServeAndRecycleByClass) {
    void* a = PoolAlloc(20);
    PoolFree(a, 31); // same class (32) as at allocation
    EXPECT_EQ(PoolAlloc(17), a);
    PoolFree(a, 17);
    void* big = PoolAlloc(4096); // general heap
    ASSERT_NE(big, nullptr);
    // The size is needed again here: 4096 is above the largest class, so the block goes back to
    // the heap and not to a pool.
    PoolFree(big, 4096);
    PoolFree(nullptr, 16);
}

TEST(Pool, PoolStringsAndContainersWork) {
    PoolString s = "Harbour";
    for (int i = 0; i < 200; ++i) s += "x"; // grows through several classes and beyond
    EXPECT_EQ(s.size(), 207u);
    EXPECT_EQ(s.substr(0, 7), "Harbour");
    PoolVector<int> v;
    for (int i = 0; i < 1000; ++i) v.push_back(i);
    EXPECT_EQ(v[999], 999);
    PoolList<PoolString> names{"a", "b"};
    EXPECT_EQ(names.back(), "b");
}

} // namespace
