// Ragdolls at match scale: N authored bots, dressed in a skin, shot dead at once on the 40 x 40 m
// arena so that their ragdolls fall and tumble over the floor, crates and ramps. One iteration is
// one physics step of the world. Every 100 steps the bodies are revived, lifted and shot again
// (outside the timing), so the steps measured are those of falling bodies, not sleeping ones.
// BM_Ragdoll_Lying measures the bodies after they came to rest, BM_Ragdoll_DeathAndRevival the
// cost and allocations of a death and a revival.
#include "AllocReport.h"
#include "BenchArena.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/DamageData.h"
#include "src/character/Health.h"
#include "src/character/locomotion/CharacterLocomotionHandler.h"
#include "src/setup/GameTypeSetup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Engine;
using Controller::Character::BaseCharacter;

constexpr int StepsPerFall = 100;

struct Victim {
    BaseCharacter* character = nullptr;
    Vec3 at{0.0f};
};

void ShootDown(Victim& v, int round)
{
    v.character->Health()->Revive();
    v.character->PlaceAt(v.at, Quat(1, 0, 0, 0));
    Controller::Character::DamageData hit;
    const Vec3 along = Math::Euler(0, 37.0f * static_cast<float>(round), 0) * Vec3(0, 0.2f, 1);
    hit.SetDamage(1000, v.at - along * 5.0f, Math::Normalized(along), nullptr, nullptr, {}, v.character->Health());
    hit.HitPoint = v.at + Vec3(0, 1.3f, 0);
    v.character->Health()->ApplyDamage(hit);
}

// N bots dressed in a skin on the arena, their handlers gone (the dead do not think; only their
// bodies cost), to be shot down.
struct RagdollArena {
    Log::ScopedCapture quiet;
    AssetStore store{FIVEFOLD_ASSETS_DIR};
    World world;
    PhysicsWorld physics{world};
    std::vector<Victim> victims;
    int round = 0;

    bool Build(int count)
    {
        static const bool registered = (Setup::RegisterAllTypes(TypeRegistry::Get()), true);
        (void)registered;
        BenchArena::BuildArena(world);
        const Template* bot = store.LoadTemplate("Characters/Bot");
        const Template* skin = store.LoadTemplate("Skins/Models/RedTrooper");
        if (!bot || !skin) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(count);
            Victim v;
            v.at = Math::Euler(0, angle, 0) * Vec3(0, 0, 5.0f + 2.5f * static_cast<float>(i % 4)) + Vec3(0, 1.0f, 0);
            SceneObject& o = world.Instantiate(bot->GetRoot(), v.at, Quat(1, 0, 0, 0));
            if (auto* handler = o.GetComponent<Controller::Character::CharacterLocomotionHandler>()) {
                world.DestroyImmediate(*handler);
            }
            v.character = o.GetComponent<BaseCharacter>();
            v.character->Initialize(i + 1);
            v.character->SkinHandler()->SetSkin(
                world.Instantiate(skin->GetRoot()).GetComponent<Controller::Character::CharacterSkin>());
            victims.push_back(v);
        }
        return true;
    }
    void FallAgain()
    {
        for (Victim& v : victims) {
            ShootDown(v, round);
        }
        ++round;
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            world.Step(Time::FixedDeltaTime());
        }
    }
};

void ReportAllocs(benchmark::State& state, std::uint64_t allocs)
{
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["ragdolls"] = static_cast<double>(state.range(0));
}

void BM_Ragdoll_Step(benchmark::State& state)
{
    RagdollArena arena;
    if (!arena.Build(static_cast<int>(state.range(0)))) {
        state.SkipWithError("Characters/Bot or its skin did not load");
        return;
    }
    arena.FallAgain();
    arena.Steps(StepsPerFall);   // the step's buffers at their size

    std::uint64_t allocs = 0;
    int steps = 0;
    for (auto _ : state) {
        if (steps++ % StepsPerFall == 0) {
            state.PauseTiming();
            arena.FallAgain();
            state.ResumeTiming();
        }
        const std::uint64_t before = AllocCounter::Count();
        arena.world.Step(Time::FixedDeltaTime());   // exactly one physics step
        allocs += AllocCounter::Count() - before;
    }
    ReportAllocs(state, allocs);
}
BENCHMARK(BM_Ragdoll_Step)->Arg(10)->Unit(benchmark::kMicrosecond);

// The bodies of a round's dead lying where they fell, six seconds after the shots: what every
// physics step pays for them until the round ends.
void BM_Ragdoll_Lying(benchmark::State& state)
{
    RagdollArena arena;
    if (!arena.Build(static_cast<int>(state.range(0)))) {
        state.SkipWithError("Characters/Bot or its skin did not load");
        return;
    }
    arena.FallAgain();
    arena.Steps(6 * 50);
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocCounter::Count();
        arena.world.Step(Time::FixedDeltaTime());
        allocs += AllocCounter::Count() - before;
    }
    ReportAllocs(state, allocs);
}
BENCHMARK(BM_Ragdoll_Lying)->Arg(10)->Unit(benchmark::kMicrosecond);

// One death and revival of every bot (revived, placed, shot down, one step): the ragdolls'
// colliders leave and join the physics world each time.
void BM_Ragdoll_DeathAndRevival(benchmark::State& state)
{
    RagdollArena arena;
    if (!arena.Build(static_cast<int>(state.range(0)))) {
        state.SkipWithError("Characters/Bot or its skin did not load");
        return;
    }
    for (int i = 0; i < 2; ++i) {   // the lists at their size
        arena.FallAgain();
        arena.Steps(1);
    }
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocCounter::Count();
        arena.FallAgain();
        arena.world.Step(Time::FixedDeltaTime());
        allocs += AllocCounter::Count() - before;
    }
    ReportAllocs(state, allocs);
}
BENCHMARK(BM_Ragdoll_DeathAndRevival)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace
