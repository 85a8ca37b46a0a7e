// Counts every block the C library hands out in this process (malloc, calloc, realloc), the GL
// driver's included, so a benchmark can report the driver's allocations a frame: all blocks
// less the engine's own (allocationCount.h, whose operator new takes its blocks from malloc).
// Include it in exactly one source file of a benchmark program: it replaces the three
// functions with counting ones that hand the work to the C library's own. A sanitized build
// keeps the sanitizer's own allocator (its blocks are not the C library's) and counts nothing.
//
//     const uint64_t before = zanBench::MallocCalls();
//     ... a frame ...
//     state.counters["driver allocations"] = zanBench::MallocCalls() - before - engine;
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
}
#endif

namespace zanBench {

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
inline constexpr bool MALLOC_COUNTED = true;
#else
inline constexpr bool MALLOC_COUNTED = false;
#endif
inline std::atomic<uint64_t> mallocCalls{0};

inline uint64_t MallocCalls() {
    return mallocCalls.load(std::memory_order_relaxed);
}

} // namespace zanBench

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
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
#endif
