#pragma once
// The pooled allocator. Texts, small lists and vectors are built and dropped constantly (labels,
// messages, tooltips, per-frame lists); their storage up to 2048 bytes comes from eight size-class
// pools that carve large blocks into equal nodes and recycle freed nodes, so the general heap sees
// few small requests. Nodes go back to their pool, never to the heap, until the program exits.
//
// A block is an 8-byte link to the previously carved block followed by the nodes of its class, so
// every node is 8-byte aligned and a free node's first 8 bytes hold the next free node.

#include <cstddef>
#include <cstdint>
#include <list>
#include <new>
#include <string>
#include <vector>

class CPoolAllocator {
public:
    static constexpr int kClassCount = 8;
    static constexpr size_t kLinkBytes = 8;
    static constexpr size_t kLargestClass = 2048;

    // The node size of class index 0..7 (16, 32 ... 2048).
    static constexpr size_t ClassSize(int index) { return size_t(16) << index; }
    // Bytes of one block of a class: the link plus max(1024, 4 x class) bytes of nodes.
    static constexpr size_t BlockBytes(int index) {
        return kLinkBytes + (ClassSize(index) * 4 > 1024 ? ClassSize(index) * 4 : 1024);
    }
    static constexpr size_t NodesPerBlock(int index) {
        return (BlockBytes(index) - kLinkBytes) / ClassSize(index);
    }
    // The class index serving a request of size bytes (0 for 0..16); -1 above 2048 (general heap).
    static int ClassOf(size_t size);

    void* Alloc16() { return Alloc(0); }
    void* Alloc32() { return Alloc(1); }
    void* Alloc64() { return Alloc(2); }
    void* Alloc128() { return Alloc(3); }
    void* Alloc256() { return Alloc(4); }
    void* Alloc512() { return Alloc(5); }
    void* Alloc1024() { return Alloc(6); }
    void* Alloc2048() { return Alloc(7); }
    void Free16(void* p) { Free(p); }
    void Free32(void* p) { Free(p); }
    void Free64(void* p) { Free(p); }
    void Free128(void* p) { Free(p); }
    void Free256(void* p) { Free(p); }
    void Free512(void* p) { Free(p); }
    void Free1024(void* p) { Free(p); }
    void Free2048(void* p) { Free(p); }

    // Frees the class's whole block chain (at program exit). Later frees of its nodes are ignored and
    // later requests go to the general heap, so late destructors of static objects stay harmless.
    void ReleaseBlocks();

    // Looking inside, for tests and statistics.
    void* FreeHead() const { return freeHead_; }
    void* BlockHead() const { return blockHead_; }
    size_t FreeCount() const;
    size_t BlockCount() const;

    // The allocator of class index 0..7 (constant-initialised, so usable at any time).
    static CPoolAllocator& ForClass(int index);

    // Members are public-in-spirit plain data so the table of allocators needs no constructor.
    int classIndex_ = 0;
    void* freeHead_ = nullptr;  // first free node, null when none
    void* blockHead_ = nullptr; // most recently carved block, null when none
    bool released_ = false;

    // One request or release in this allocator's class (index = its class index).
    void* Alloc(int index);
    void Free(void* p);
};

// The smallest class holding size bytes serves the request (0 included); above 2048 the general heap.
void* PoolAlloc(size_t size);
// Null does nothing. size must fall in the class used at allocation (strings pass capacity + 1 both
// times, which the standard containers do on their own).
void PoolFree(void* p, size_t size);

// A standard allocator over the pools, for strings, lists and vectors.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        if constexpr (alignof(T) > 8) {
            return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
        } else {
            void* p = PoolAlloc(n * sizeof(T));
            if (p == nullptr) throw std::bad_alloc();
            return static_cast<T*>(p);
        }
    }
    void deallocate(T* p, size_t n) noexcept {
        if constexpr (alignof(T) > 8) {
            ::operator delete(p, std::align_val_t(alignof(T)));
        } else {
            PoolFree(p, n * sizeof(T));
        }
    }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

// The program's pooled string and containers.
using PoolString = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;
template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;
template <class T>
using PoolList = std::list<T, PoolAllocator<T>>;
