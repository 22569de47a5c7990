// Benchmarks of the core library: event raises, scheduler passes and object-pool reuse. Each
// reports heap allocations per iteration as "allocs"; all three must stay at 0.
#include "AllocReport.h"

#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/setup/EngineTypes.h"
#include "src/core/CoreModule.h"
#include "src/core/EventHandler.h"
#include "src/core/ObjectPool.h"
#include "src/core/Scheduler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Listener {
    long long sum = 0;
    void On0() { ++sum; }
    void On1(int a) { sum += a; }
    void On4(int a, float b, bool c, const Engine::Vec3& d) { sum += a + static_cast<long long>(b) + (c ? 1 : 0) + static_cast<long long>(d.x); }
};

// args: {argument count (0, 1 or 4), listener count}
void BM_EventBus_Raise(benchmark::State& state)
{
    Core::ResetDomain();
    const int arity = static_cast<int>(state.range(0));
    const auto count = static_cast<std::size_t>(state.range(1));
    std::vector<Listener> listeners(count);
    for (Listener& l : listeners) {
        switch (arity) {
        case 0: Corekit::EventHandler::Subscribe("OnBench", Corekit::Bind<&Listener::On0>(&l)); break;
        case 1: Corekit::EventHandler::Subscribe("OnBench", Corekit::Bind<&Listener::On1>(&l)); break;
        default: Corekit::EventHandler::Subscribe("OnBench", Corekit::Bind<&Listener::On4>(&l)); break;
        }
    }
    const Engine::Vec3 v(1.0f, 2.0f, 3.0f);
    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        switch (arity) {
        case 0: Corekit::EventHandler::Execute("OnBench"); break;
        case 1: Corekit::EventHandler::Execute("OnBench", 3); break;
        default: Corekit::EventHandler::Execute("OnBench", 3, 0.5f, true, v); break;
        }
    }
    AllocCounter::Report(state, before);
    benchmark::DoNotOptimize(listeners.front().sum);
    Core::ResetDomain();
}
BENCHMARK(BM_EventBus_Raise)->ArgsProduct({{0, 1, 4}, {1, 10}});

// A scoped raise on a character's object: one more hash lookup and a liveness check.
void BM_EventBus_RaiseScoped(benchmark::State& state)
{
    Core::ResetDomain();
    Engine::World world;
    Engine::SceneObject& character = world.CreateObject("Character");
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    for (Listener& l : listeners) {
        Corekit::EventHandler::Subscribe(character, "OnCharacterDamage", Corekit::Bind<&Listener::On1>(&l));
    }
    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        Corekit::EventHandler::Execute(character, "OnCharacterDamage", 7);
    }
    AllocCounter::Report(state, before);
    Core::ResetDomain();
}
BENCHMARK(BM_EventBus_RaiseScoped)->Arg(1)->Arg(10);

// A pass over pending events that are not due: the per-frame cost of waiting timers.
void BM_Scheduler_Pass(benchmark::State& state)
{
    Core::ResetDomain();
    Engine::World world;
    world.Step(1.0f / 60.0f);
    Listener listener;
    for (int i = 0; i < state.range(0); ++i) {
        Corekit::Scheduler::Schedule(1000.0f + static_cast<float>(i), Corekit::Bind<&Listener::On0>(&listener));
    }
    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        Corekit::Scheduler::RunPass();
    }
    AllocCounter::Report(state, before);
    Core::ResetDomain();
}
BENCHMARK(BM_Scheduler_Pass)->Arg(100);

// A pass in which every event is due and schedules its successor: run, remove, append.
void BM_Scheduler_PassDue(benchmark::State& state)
{
    Core::ResetDomain();
    Engine::World world;
    world.Step(1.0f / 60.0f);
    struct Rearm {
        long long runs = 0;
        void Run()
        {
            ++runs;
            Corekit::Scheduler::Schedule(-1.0f, Corekit::Bind<&Rearm::Run>(this));
        }
    } rearm;
    for (int i = 0; i < state.range(0); ++i) {
        Corekit::Scheduler::Schedule(-1.0f, Corekit::Bind<&Rearm::Run>(&rearm));
    }
    Corekit::Scheduler::RunPass();   // settles the list's capacity
    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        Corekit::Scheduler::RunPass();
    }
    AllocCounter::Report(state, before);
    state.counters["runs/pass"] = benchmark::Counter(static_cast<double>(rearm.runs) / static_cast<double>(state.iterations() + 1));
    Core::ResetDomain();
}
BENCHMARK(BM_Scheduler_PassDue)->Arg(100);

// Get and Return of a waiting clone (the reuse path; cloning happens once, before timing).
void BM_ObjectPool_GetReturn(benchmark::State& state)
{
    Core::ResetDomain();
    Engine::RegisterEngineTypes(Engine::TypeRegistry::Get());
    Core::RegisterCoreTypes(Engine::TypeRegistry::Get());
    {
        Engine::World world;
        Engine::SceneObject prototype("Decal");
        const Engine::Quat identity(1.0f, 0.0f, 0.0f, 0.0f);
        // One frame with the clone out, so that its components have started (as in play).
        Engine::SceneObject& warm = Corekit::ObjectPool::Get(prototype);
        world.Step(1.0f / 60.0f);
        Corekit::ObjectPool::Return(warm);
        float x = 0.0f;
        const std::uint64_t before = AllocCounter::Count();
        for (auto _ : state) {
            Engine::SceneObject& clone = Corekit::ObjectPool::Get(prototype, Engine::Vec3(x, 0.0f, 0.0f), identity);
            x += 1.0f;
            Corekit::ObjectPool::Return(clone);
        }
        AllocCounter::Report(state, before);
    }
    Core::ResetDomain();
}
BENCHMARK(BM_ObjectPool_GetReturn);

} // namespace
