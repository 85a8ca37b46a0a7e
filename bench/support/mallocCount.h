// Counts every block the C library hands out in this process (malloc, calloc, realloc), the GL
// driver's included, so a benchmark can report the driver's allocations a frame: all blocks
// less the engine's own (allocationCount.h, whose operator new takes its blocks from malloc).
// Include it in exactly one source file of a benchmark program: it replaces the three
// functions with counting ones that hand the work to the C library's own.
//
//     const uint64_t before = zanBench::MallocCalls();
//     ... a frame ...
//     state.counters["driver allocations"] = zanBench::MallocCalls() - before - engine;
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
}

namespace zanBench {

inline std::atomic<uint64_t> mallocCalls{0};

inline uint64_t MallocCalls() {
    return mallocCalls.load(std::memory_order_relaxed);
}

} // namespace zanBench

extern "C" void *malloc(size_t size) {
    zanBench::mallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
    zanBench::mallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *block, size_t size) {
    zanBench::mallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
