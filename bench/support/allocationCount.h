// Counts the engine's allocations while a benchmark runs: every operator new (strings and
// containers use it) and every block of the heap zones. Include it in exactly one source file
// of a benchmark program: it replaces the global operator new and delete.
//
//     const uint64_t before = zanBench::EngineAllocations();
//     ... the step ...
//     state.counters["allocations"] = zanBench::EngineAllocations() - before;
#pragma once

#include "framework/heap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace zanBench {

inline std::atomic<uint64_t> newCalls{0};

inline uint64_t EngineAllocations() {
    uint64_t total = newCalls.load();
    for (zanHeapBlock *zone = zanHeap::blockList; zone != nullptr; zone = zone->next) {
        total += static_cast<uint64_t>(zone->serial);
    }
    return total;
}

} // namespace zanBench

void *operator new(size_t size) {
    zanBench::newCalls.fetch_add(1, std::memory_order_relaxed);
    void *block = malloc(size > 0 ? size : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
void *operator new[](size_t size) {
    return operator new(size);
}
// The no-throw forms too (the GL driver's code generator uses them): left to the C++ runtime,
// their blocks would reach the replaced delete below from another allocator.
void *operator new(size_t size, const std::nothrow_t &) noexcept {
    zanBench::newCalls.fetch_add(1, std::memory_order_relaxed);
    return malloc(size > 0 ? size : 1);
}
void *operator new[](size_t size, const std::nothrow_t &tag) noexcept {
    return operator new(size, tag);
}
// The replaced operator new takes its blocks from malloc, so free is their match; GCC sees only
// the new expression at an inlined call site and warns otherwise.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *block) noexcept {
    free(block);
}
void operator delete[](void *block) noexcept {
    free(block);
}
void operator delete(void *block, size_t) noexcept {
    free(block);
}
void operator delete[](void *block, size_t) noexcept {
    free(block);
}
#pragma GCC diagnostic pop
