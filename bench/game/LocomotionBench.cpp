// Locomotion at match scale: N authored bots walking about a small arena (floor, outer walls,
// crates, steps and ramps), each turning at its own rate so that they meet walls, crates and
// one another. One iteration is one physics step of the world: every character's handler,
// locomotion step and penetration pass, then the Bullet step. Must not allocate.
#include "AllocReport.h"
#include "BenchArena.h"

#include "src/character/BaseCharacter.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/character/locomotion/CharacterLocomotionHandler.h"
#include "src/setup/GameTypeSetup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"

#include <benchmark/benchmark.h>


namespace {

using namespace Engine;

// What a bot's path following amounts to for the locomotion: full forward input and a heading
// that sweeps at the bot's own rate.
class WanderHandler final : public Controller::Character::CharacterLocomotionHandler {
public:
    float turnRate = 30.0f;   // degrees per second
    float forward = 1.0f;     // 0 stands still

    void OnPhysicsStep() override
    {
        m_forward = forward;
        m_yaw += turnRate * Time::DeltaTime();
        CharacterLocomotionHandler::OnPhysicsStep();
    }
};

void RegisterTypes()
{
    static const bool registered = [] {
        auto& r = TypeRegistry::Get();
        Setup::RegisterAllTypes(r);
        r.Component<WanderHandler>("BenchWanderHandler").Base<Controller::Character::CharacterLocomotionHandler>();
        return true;
    }();
    (void)registered;
}

// A bot of the shipped template at `at`, its handler replaced by a wandering one.
WanderHandler* SpawnWanderer(World& world, const Template& bot, const Vec3& at, float yaw, float turnRate)
{
    SceneObject& o = world.Instantiate(bot.GetRoot(), at, Math::Euler(0, yaw, 0));
    if (auto* handler = o.GetComponent<Controller::Character::CharacterLocomotionHandler>()) {
        world.DestroyImmediate(*handler);
    }
    auto& wander = o.AddComponent<WanderHandler>();
    wander.turnRate = turnRate;
    wander.Rotate(yaw);
    return &wander;
}

// The arena, its physics and the bot template, for one benchmark run.
struct Arena {
    bool registered = (RegisterTypes(), true);
    Log::ScopedCapture quiet;
    AssetStore store{FIVEFOLD_ASSETS_DIR};
    World world;
    PhysicsWorld physics{world};
    const Template* bot = nullptr;

    explicit Arena(benchmark::State& state)
    {
        BenchArena::BuildArena(world);
        bot = store.LoadTemplate("Characters/Bot");
        if (!bot) {
            state.SkipWithError("Characters/Bot did not load");
        }
    }
    void Settle()   // everyone on the ground and under way, the step's buffers at their size
    {
        for (int i = 0; i < 500; ++i) {
            world.Step(Time::FixedDeltaTime());
        }
    }
};

void BM_Locomotion_Step(benchmark::State& state)
{
    Arena arena(state);
    if (!arena.bot) {
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        // A ring of spawn points between the crates, facing every way.
        const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(count);
        const float radius = 4.0f + 12.0f * static_cast<float>(i % 5) / 4.0f;
        const Vec3 at = Math::Euler(0, angle, 0) * Vec3(0, 0, radius) + Vec3(0, 0.05f, 0);
        SpawnWanderer(arena.world, *arena.bot, at, angle, 20.0f + 5.0f * static_cast<float>(i % 7));
    }
    arena.Settle();

    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        arena.world.Step(Time::FixedDeltaTime());   // exactly one physics step
    }
    AllocCounter::Report(state, before);
    state.counters["characters"] = static_cast<double>(count);
    state.counters["per_character_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Locomotion_Step)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);


// One character's ground and wall queries: a single bot in the arena, standing (0) or walking
// about it (1). One iteration is one physics step; with one body the Bullet step is small, so
// the figure is mostly the character's probes. The walk is a fixed 3000 steps (a minute of play
// after settling), so that every run measures the same walk: left to run on for the hundreds of
// thousands of steps the library picks, the walk changes with every bit of its physics (on
// 932fbcc it left the arena through a wall and the figure measured a bot falling through void).
void BM_Locomotion_Probe(benchmark::State& state)
{
    Arena arena(state);
    if (!arena.bot) {
        return;
    }
    WanderHandler* wanderer = SpawnWanderer(arena.world, *arena.bot, Vec3(2.0f, 0.05f, 3.0f), 40.0f, 25.0f);
    const bool walking = state.range(0) != 0;
    wanderer->forward = walking ? 1.0f : 0.0f;
    wanderer->turnRate = walking ? 25.0f : 0.0f;
    arena.Settle();

    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        arena.world.Step(Time::FixedDeltaTime());
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_Locomotion_Probe)->ArgName("walking")->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace
