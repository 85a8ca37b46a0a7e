// The foundation library's containers and strings beside the standard library's, on the same
// data: building and copying text, looking names and numbers up in the engine's hash tables,
// and growing arrays. Run from the build folder:
//
//     ./bench/bench_foundation --benchmark_filter=Lookup
#include "framework/array.h"
#include "framework/hashList.h"
#include "framework/heap.h"
#include "framework/tMap.h"
#include "framework/zstring.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Passed to the hash list's Add below. Being a global, it outlives the lists that the benchmark
// function builds and empties on each call.
zanHeapBlock g_benchZone("bench");

// Names shaped like the definition and file names the tables hold.
std::vector<std::string> MakeNames(int count) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        // The multiplier scatters the numbers so that neighbouring names don't count up: i = 1
        // gives 7919, and i = 13 gives 102947 % 100003 = 2944. The two factors share no divisor,
        // so names stay distinct for any count up to 100003, and a table built from them holds
        // exactly count entries. The product is computed in int; the largest index used here,
        // 4095, gives 32428305, which fits.
        names.push_back("defs/actors/monster_" + std::to_string(i * 7919 % 100003) + ".txt");
    }
    return names;
}

// ---- strings ----

const char *const kPiece = "sounds/";

// An item is one appended piece of seven characters, so the run with 16 pieces ends at 112
// characters and the one with 1024 at 7168.
void BM_zanStr_Append(benchmark::State &state) {
    const int pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Built anew in each iteration, so the figure covers growth from empty and the release at
        // the end as well as the appending.
        zanStr text;
        for (int i = 0; i < pieces; i++) {
            text += kPiece;
        }
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}

void BM_stdString_Append(benchmark::State &state) {
    const int pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string text;
        for (int i = 0; i < pieces; i++) {
            text += kPiece;
        }
        // Hands the finished text to something the compiler must treat as a reader; otherwise it
        // could drop the work that made it.
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}

void BM_zanStr_CopyName(benchmark::State &state) {
    const std::vector<std::string> names = MakeNames(256);
    // Converted ahead of the timed loop, which leaves only the copy and its destruction to be
    // measured.
    std::vector<zanStr> sources;
    for (const std::string &name : names) {
        sources.push_back(zanStr(name.c_str()));
    }
    for (auto _ : state) {
        for (const zanStr &source : sources) {
            zanStr copy(source);
            benchmark::DoNotOptimize(copy.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sources.size()));
}

void BM_stdString_CopyName(benchmark::State &state) {
    const std::vector<std::string> sources = MakeNames(256);
    for (auto _ : state) {
        for (const std::string &source : sources) {
            // At 25 to 29 characters the names exceed the small buffer inside std::string in the
            // common standard libraries, so each copy pays for an allocation and a free.
            std::string copy(source);
            benchmark::DoNotOptimize(copy.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sources.size()));
}

// ---- lookups by name ----

void BM_zanTMap_LookupName(benchmark::State &state) {
    const std::vector<std::string> names = MakeNames(static_cast<int>(state.range(0)));
    zanTMap<int, zanStr, const char *> map;
    // Filling happens before the timed loop. The value stored is the name's index.
    for (size_t i = 0; i < names.size(); i++) {
        map.Add(names[i].c_str(), static_cast<int>(i));
    }
    for (auto _ : state) {
        for (const std::string &name : names) {
            // Each name looked up was added above, so this measures hits only, in the order of
            // insertion; the cost of a miss doesn't show.
            benchmark::DoNotOptimize(map.Find(name.c_str()));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

void BM_zanHashList_LookupName(benchmark::State &state) {
    const std::vector<std::string> names = MakeNames(static_cast<int>(state.range(0)));
    zanHashList<int> list;
    // Add returns a pointer to the entry's value, and the index is written through it.
    for (size_t i = 0; i < names.size(); i++) {
        *list.Add(names[i].c_str(), g_benchZone) = static_cast<int>(i);
    }
    for (auto _ : state) {
        for (const std::string &name : names) {
            benchmark::DoNotOptimize(list.Find(name.c_str()));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
    // Emptied after the timed loop, so the deletion stays out of the figure.
    list.DeleteAll();
}

void BM_unorderedMap_LookupName(benchmark::State &state) {
    const std::vector<std::string> names = MakeNames(static_cast<int>(state.range(0)));
    std::unordered_map<std::string, int> map;
    for (size_t i = 0; i < names.size(); i++) {
        map.emplace(names[i], static_cast<int>(i));
    }
    for (auto _ : state) {
        for (const std::string &name : names) {
            // The key is already a std::string, so no temporary is built per lookup; the engine's
            // tables are given the bare character pointer instead.
            benchmark::DoNotOptimize(map.find(name));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

// ---- lookups by number ----

void BM_zanTMap_LookupInt(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    zanTMap<int, int> map;
    for (int i = 0; i < count; i++) {
        // Keys are multiples of three, leaving gaps between them: a count of 64 gives 0, 3, 6 up
        // to 189. The lookups recompute the same keys, so they all hit.
        map.Add(i * 3, i);
    }
    for (auto _ : state) {
        for (int i = 0; i < count; i++) {
            benchmark::DoNotOptimize(map.Find(i * 3));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_unorderedMap_LookupInt(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    std::unordered_map<int, int> map;
    for (int i = 0; i < count; i++) {
        map.emplace(i * 3, i);
    }
    for (auto _ : state) {
        for (int i = 0; i < count; i++) {
            benchmark::DoNotOptimize(map.find(i * 3));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// ---- array growth ----

struct vertex_s {
    // Five floats, normally 20 bytes, with no constructor or owned memory, so growing an array of
    // them is a matter of moving plain data.
    float xyz[3];
    float st[2];
};

void BM_zanArray_Push(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        zanArray<vertex_s> a;
        for (int i = 0; i < count; i++) {
            a.Push(vertex_s{{static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 0.0f}});
        }
        // Taking the first element's address needs at least one push, so the count must not be
        // zero.
        benchmark::DoNotOptimize(&a[0]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_stdVector_PushBack(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<vertex_s> v;
        for (int i = 0; i < count; i++) {
            v.push_back(vertex_s{{static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 0.0f}});
        }
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Loaders that know the count from the file size the array once.
void BM_zanArray_PushPresized(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        zanArray<vertex_s> a;
        // Inside the timed loop, so the one sizing is part of the cost. It asks for one slot more
        // than is pushed, 1001 for a count of 1000.
        a.Reallocate(static_cast<unsigned>(count) + 1);
        for (int i = 0; i < count; i++) {
            a.Push(vertex_s{{static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 0.0f}});
        }
        benchmark::DoNotOptimize(&a[0]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_stdVector_PushBackReserved(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<vertex_s> v;
        // Reserving leaves the size at zero, so the pushes start at the first element and none of
        // them has to reallocate.
        v.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) {
            v.push_back(vertex_s{{static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 0.0f}});
        }
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

// Both sides of a comparison get the same arguments, so their rows can be read against each other;
// change them together.
BENCHMARK(BM_zanStr_Append)->Arg(16)->Arg(1024);
BENCHMARK(BM_stdString_Append)->Arg(16)->Arg(1024);
// No argument here: the count of 256 names is fixed in the functions, which never read a range.
BENCHMARK(BM_zanStr_CopyName);
BENCHMARK(BM_stdString_CopyName);
BENCHMARK(BM_zanTMap_LookupName)->Arg(64)->Arg(4096);
BENCHMARK(BM_zanHashList_LookupName)->Arg(64)->Arg(4096);
BENCHMARK(BM_unorderedMap_LookupName)->Arg(64)->Arg(4096);
BENCHMARK(BM_zanTMap_LookupInt)->Arg(64)->Arg(4096);
BENCHMARK(BM_unorderedMap_LookupInt)->Arg(64)->Arg(4096);
// At 20 bytes a vertex, the final contents come to about 20 KB and 2 MB.
BENCHMARK(BM_zanArray_Push)->Arg(1000)->Arg(100000);
BENCHMARK(BM_stdVector_PushBack)->Arg(1000)->Arg(100000);
BENCHMARK(BM_zanArray_PushPresized)->Arg(1000)->Arg(100000);
BENCHMARK(BM_stdVector_PushBackReserved)->Arg(1000)->Arg(100000);

ZAN_BENCHMARK_MAIN();
