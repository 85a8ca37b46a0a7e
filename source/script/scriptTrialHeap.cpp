#include "script/scriptTrialHeap.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

// The header before each block holds its size class and keeps the block 16-byte aligned, as
// malloc's are; a freed block's header holds the next free block of its class instead.
constexpr size_t HEADER_BYTES = 16;
// Blocks are powers of two, the smallest a header and 16 bytes.
constexpr int SMALLEST_CLASS = 5;
constexpr int CLASSES = 64;
// Address space only: the kernel commits a page when the build first touches it. A smaller
// space is tried when a limit on the address space refuses the largest.
constexpr size_t LARGEST_SPACE = static_cast<size_t>(1) << 36;
constexpr size_t SMALLEST_SPACE = static_cast<size_t>(1) << 28;

struct trialHeap_s {
    unsigned char *base = nullptr;
    size_t space = 0;
    size_t used = 0;
    unsigned char *freeBlocks[CLASSES] = {};
};

trialHeap_s heap;

int ClassOf(size_t bytes) {
    int sizeClass = SMALLEST_CLASS;
    while ((static_cast<size_t>(1) << sizeClass) < bytes) {
        sizeClass++;
    }
    return sizeClass;
}

} // namespace

bool zanScriptTrialHeap::Begin() {
    if (heap.base != nullptr) {
        return true;
    }
    for (size_t space = LARGEST_SPACE; space >= SMALLEST_SPACE; space /= 2) {
        void *mapped =
            mmap(nullptr, space, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped != MAP_FAILED) {
            heap.base = static_cast<unsigned char *>(mapped);
            heap.space = space;
            return true;
        }
    }
    return false;
}

bool zanScriptTrialHeap::Active() {
    return heap.base != nullptr;
}

void *zanScriptTrialHeap::Alloc(size_t size) {
    if (heap.base == nullptr || size > heap.space - HEADER_BYTES) {
        return nullptr;
    }
    const int sizeClass = ClassOf(size + HEADER_BYTES);
    unsigned char *block = heap.freeBlocks[sizeClass];
    if (block != nullptr) {
        heap.freeBlocks[sizeClass] = *reinterpret_cast<unsigned char **>(block);
    } else {
        const size_t bytes = static_cast<size_t>(1) << sizeClass;
        if (bytes > heap.space - heap.used) {
            return nullptr;
        }
        block = heap.base + heap.used;
        heap.used += bytes;
    }
    *reinterpret_cast<size_t *>(block) = static_cast<size_t>(sizeClass);
    return block + HEADER_BYTES;
}

bool zanScriptTrialHeap::Holds(const void *block) {
    // Only where the heap has handed out blocks: any other address is the parent's.
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const uintptr_t base = reinterpret_cast<uintptr_t>(heap.base);
    return heap.base != nullptr && address >= base + HEADER_BYTES && address < base + heap.used;
}

bool zanScriptTrialHeap::Free(void *pointer) {
    if (!Holds(pointer)) {
        return false;
    }
    unsigned char *block = static_cast<unsigned char *>(pointer) - HEADER_BYTES;
    const size_t sizeClass = *reinterpret_cast<size_t *>(block);
    *reinterpret_cast<unsigned char **>(block) = heap.freeBlocks[sizeClass];
    heap.freeBlocks[sizeClass] = block;
    return true;
}
