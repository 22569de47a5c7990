#pragma once
// Reports the allocations of one benchmark iteration as the counter "allocs", from the
// process-wide count of engine/diagnostics.
//
//   for (auto _ : state) { ... }
//   AllocCounter::Report(state, before);   // before = AllocCounter::Count() taken ahead of the loop
#include "engine/diagnostics/AllocCounter.h"

#include <benchmark/benchmark.h>

namespace AllocCounter {

// Sets state.counters["allocs"] to the allocations per iteration since `before`.
inline void Report(benchmark::State& state, std::uint64_t before)
{
    const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["allocs"] = static_cast<double>(Count() - before) / iterations;
}

} // namespace AllocCounter
