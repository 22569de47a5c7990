// Cost of the frame loop itself: dispatching per-frame hooks and resuming routines.
#include "AllocReport.h"

#include "engine/core/Listeners.h"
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

class Counter : public Component {
public:
    int heard = 0;
    void Heard(const int& value) { benchmark::DoNotOptimize(heard += value); }
};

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

// Invoking a list of N listeners, half bound component methods and half capturing lambdas.
static void BM_Listeners_Invoke(benchmark::State& state)
{
    World world;
    Counter& counter = world.CreateObject("Listener").AddComponent<Counter>();
    Listeners<int> list;
    for (int i = 0; i < state.range(0); ++i) {
        if (i % 2 == 0) {
            list.Add(Bind<&Counter::Heard>(&counter));
        } else {
            list.Add([&counter](int value) { benchmark::DoNotOptimize(counter.heard -= value); });
        }
    }
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        list.Invoke(1);
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_Listeners_Invoke)->Arg(1)->Arg(10);
