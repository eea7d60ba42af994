#include "core/pool.h"

#include <cstdlib>

namespace {

// Plain constant-initialised data with no destructor: the allocators stay valid for static objects
// destroyed late at exit. The releaser below frees the blocks when the program ends.
CPoolAllocator g_classes[CPoolAllocator::kClassCount] = {
    {0, nullptr, nullptr, false}, {1, nullptr, nullptr, false}, {2, nullptr, nullptr, false},
    {3, nullptr, nullptr, false}, {4, nullptr, nullptr, false}, {5, nullptr, nullptr, false},
    {6, nullptr, nullptr, false}, {7, nullptr, nullptr, false},
};

struct ReleaseAtExit {
    ~ReleaseAtExit() {
        for (CPoolAllocator& a : g_classes) a.ReleaseBlocks();
    }
} g_releaseAtExit;

void*& NextOf(void* node) { return *static_cast<void**>(node); }

} // namespace

CPoolAllocator& CPoolAllocator::ForClass(int index) { return g_classes[index]; }

int CPoolAllocator::ClassOf(size_t size) {
    for (int i = 0; i < kClassCount; ++i) {
        if (size <= ClassSize(i)) return i;
    }
    return -1;
}

void* CPoolAllocator::Alloc(int index) {
    if (released_) return std::malloc(ClassSize(index));
    if (freeHead_ != nullptr) {
        void* node = freeHead_;
        freeHead_ = NextOf(node);
        return node;
    }
    // Carve a new block: link it in front of the chain, hand out its first node, and chain the others
    // onto the free list in address order.
    char* block = static_cast<char*>(std::malloc(BlockBytes(index)));
    if (block == nullptr) return nullptr;
    NextOf(block) = blockHead_;
    blockHead_ = block;
    const size_t nodeSize = ClassSize(index);
    const size_t nodes = NodesPerBlock(index);
    char* first = block + kLinkBytes;
    for (size_t i = 1; i < nodes; ++i) {
        NextOf(first + i * nodeSize) = (i + 1 < nodes) ? first + (i + 1) * nodeSize : freeHead_;
    }
    // The free list was empty, so the carved nodes become the whole list.
    freeHead_ = nodes > 1 ? first + nodeSize : nullptr;
    return first;
}

void CPoolAllocator::Free(void* p) {
    if (p == nullptr || released_) return;
    NextOf(p) = freeHead_;
    freeHead_ = p;
}

void CPoolAllocator::ReleaseBlocks() {
    void* block = blockHead_;
    while (block != nullptr) {
        void* previous = NextOf(block);
        std::free(block);
        block = previous;
    }
    blockHead_ = nullptr;
    freeHead_ = nullptr;
    released_ = true;
}

size_t CPoolAllocator::FreeCount() const {
    size_t n = 0;
    for (void* p = freeHead_; p != nullptr; p = NextOf(p)) ++n;
    return n;
}

size_t CPoolAllocator::BlockCount() const {
    size_t n = 0;
    for (void* p = blockHead_; p != nullptr; p = NextOf(p)) ++n;
    return n;
}

void* PoolAlloc(size_t size) {
    int index = CPoolAllocator::ClassOf(size);
    if (index < 0) return std::malloc(size);
    return CPoolAllocator::ForClass(index).Alloc(index);
}

void PoolFree(void* p, size_t size) {
    if (p == nullptr) return;
    int index = CPoolAllocator::ClassOf(size);
    if (index < 0) {
        std::free(p);
        return;
    }
    CPoolAllocator::ForClass(index).Free(p);
}
