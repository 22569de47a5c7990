// Cost of the frame loop itself: dispatching per-frame hooks and resuming routines.
#include "AllocReport.h"

#include "engine/core/World.h"

#include <benchmark/benchmark.h>

using namespace Engine;

namespace {

class Ticker : public Component {
public:
    int ticks = 0;
    void OnUpdate() override { benchmark::DoNotOptimize(++ticks); }
};

class Idle : public Component {};

Routine Loop()
{
    for (;;) co_await NextFrame();
}

} // namespace

// 1000 objects, 100 of them with a per-frame hook: the other 900 must cost nothing.
static void BM_Frame_Dispatch(benchmark::State& state)
{
    World world;
    for (int i = 0; i < 1000; ++i) {
        SceneObject& o = world.CreateObject("Object");
        if (i % 10 == 0) {
            o.AddComponent<Ticker>();
        } else {
            o.AddComponent<Idle>();
        }
    }
    world.Step(1.0f / 60.0f);   // starts
    world.Step(1.0f / 60.0f);
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        world.Step(1.0f / 60.0f);
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_Frame_Dispatch);

// Resuming N routines that wait a frame each; reported per frame.
static void BM_Routine_Resume(benchmark::State& state)
{
    World world;
    Component& host = world.CreateObject("Host").AddComponent<Idle>();
    for (int i = 0; i < state.range(0); ++i) {
        StartRoutine(host, Loop());
    }
    world.Step(1.0f / 60.0f);
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        world.Step(1.0f / 60.0f);
    }
    AllocCounter::Report(state, before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Routine_Resume)->Arg(1)->Arg(100);
