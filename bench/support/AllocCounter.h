#pragma once
// Counts heap allocations made through operator new, so that every benchmark can report
// the allocations of one iteration as the counter "allocs".
//
//   for (auto _ : state) { ... }
//   AllocCounter::Report(state, before);   // before = AllocCounter::Count() taken ahead of the loop
#include "AllocCount.h"

#include <benchmark/benchmark.h>

namespace AllocCounter {

// Sets state.counters["allocs"] to the allocations per iteration since `before`.
inline void Report(benchmark::State& state, std::uint64_t before)
{
    const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["allocs"] = static_cast<double>(Count() - before) / iterations;
}

} // namespace AllocCounter
