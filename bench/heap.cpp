// Heap zones against the general allocator, for the sizes the engine allocates most: small
// records and cvar texts (16, 64), hash-list nodes with their 512-byte names (528), file and
// parser buffers (4096) and the zip reader's 64 KiB read buffer.
#include "framework/heap.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

zanHeapBlock g_benchZone("bench");

const std::vector<int64_t> kSizes = {16, 64, 528, 4096, 65536};

void BM_ZoneMallocFree(benchmark::State &state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void *block = zanMalloc(size, g_benchZone);
        benchmark::DoNotOptimize(block);
        zanFree(block);
    }
}

void BM_SystemMallocFree(benchmark::State &state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void *block = malloc(size);
        benchmark::DoNotOptimize(block);
        free(block);
    }
}

// Zero-filled allocations, as zanHeapObject and most loaders take them.
void BM_ZoneCallocFree(benchmark::State &state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void *block = zanCalloc(size, g_benchZone);
        benchmark::DoNotOptimize(block);
        zanFree(block);
    }
}

void BM_SystemCallocFree(benchmark::State &state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void *block = calloc(1, size);
        benchmark::DoNotOptimize(block);
        free(block);
    }
}

// A level's worth of records released in one purge, against freeing each one.
constexpr int kBlocksPerLevel = 1000;

void BM_ZoneFillAndPurge(benchmark::State &state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < kBlocksPerLevel; i++) {
            benchmark::DoNotOptimize(zanMalloc(size, g_benchZone));
        }
        zanPurge(g_benchZone);
    }
    state.SetItemsProcessed(state.iterations() * kBlocksPerLevel);
}

void BM_SystemFillAndFreeEach(benchmark::State &state) {
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<void *> blocks(kBlocksPerLevel);
    for (auto _ : state) {
        for (void *&block : blocks) {
            block = malloc(size);
            benchmark::DoNotOptimize(block);
        }
        for (void *block : blocks) {
            free(block);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocksPerLevel);
}

// One frame of scratch memory: a few dozen Alloca calls, then the frame's collection.
constexpr int kScratchPerFrame = 32;

void BM_AllocaFrame(benchmark::State &state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < kScratchPerFrame; i++) {
            benchmark::DoNotOptimize(zanAlloca(size));
        }
        zanGarbageCollect();
    }
    state.SetItemsProcessed(state.iterations() * kScratchPerFrame);
}

void BM_SystemScratchFrame(benchmark::State &state) {
    const size_t size = static_cast<size_t>(state.range(0));
    void *blocks[kScratchPerFrame];
    for (auto _ : state) {
        for (void *&block : blocks) {
            block = calloc(1, size);
            benchmark::DoNotOptimize(block);
        }
        for (void *block : blocks) {
            free(block);
        }
    }
    state.SetItemsProcessed(state.iterations() * kScratchPerFrame);
}

void Sizes(benchmark::internal::Benchmark *bench) {
    for (int64_t size : kSizes) {
        bench->Arg(size);
    }
}

} // namespace

BENCHMARK(BM_ZoneMallocFree)->Apply(Sizes);
BENCHMARK(BM_SystemMallocFree)->Apply(Sizes);
BENCHMARK(BM_ZoneCallocFree)->Apply(Sizes);
BENCHMARK(BM_SystemCallocFree)->Apply(Sizes);
BENCHMARK(BM_ZoneFillAndPurge)->Apply(Sizes);
BENCHMARK(BM_SystemFillAndFreeEach)->Apply(Sizes);
BENCHMARK(BM_AllocaFrame)->Arg(16)->Arg(64)->Arg(528)->Arg(4096);
BENCHMARK(BM_SystemScratchFrame)->Arg(16)->Arg(64)->Arg(528)->Arg(4096);

ZAN_BENCHMARK_MAIN();
