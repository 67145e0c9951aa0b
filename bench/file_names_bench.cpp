// Unique names for a batch: N ringtones that share one name against N of distinct names, each
// batch on a fresh registry, as a run starts with one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "export/file_names.h"

namespace {

void Names(benchmark::State &state, bool shared)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> bases;
    for (int i = 0; i < count; ++i)
        bases.push_back(shared ? "Untitled" : "Untitled " + std::to_string(i));
    for (auto _ : state) {
        NameRegistry registry;
        for (const std::string &base : bases)
            benchmark::DoNotOptimize(UniqueFileName(registry, base, ".wav"));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void SharedName(benchmark::State &state) { Names(state, true); }
void DistinctNames(benchmark::State &state) { Names(state, false); }

} // namespace

BENCHMARK(SharedName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(DistinctNames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
