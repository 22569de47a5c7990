// Bots at match scale on the benchmark arena, half of them on each team, with the shipped bot
// template (agent, view zones, behaviours, path following, aim) and a baked navigation mesh.
//
//   BM_BotAgent_Scan/N   every bot's target scan against every enemy: cone tests first, a sight
//                        line for each enemy inside a cone. Queues are emptied each iteration,
//                        so every iteration scans in full.
//   BM_BotAgent_ScanQueued/N  the same scan with the queues kept, as in the frames before a
//                        sighting falls due.
//   BM_BotAgent_SightLine/N  every bot's keep-in-sight test of its target: a sight line each
//                        unless the target is within 3 m.
//   BM_Bots_Frame/N      one whole frame of play: agents, behaviours, path following and the
//                        locomotion step, every bot attacking an enemy.
// Neither may allocate.
#include "AllocReport.h"
#include "BenchArena.h"

#include "src/bots/BotBehaviours.h"
#include "src/bots/RoundNpcAgent.h"
#include "src/character/BaseCharacter.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamData.h"
#include "src/game/TeamManager.h"
#include "src/setup/GameTypeSetup.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Engine;
using Controller::Bots::RoundNpcAgent;

struct BotArena {
    bool registered = (Setup::RegisterAllTypes(TypeRegistry::Get()), true);
    Log::ScopedCapture quiet;
    AssetStore store{FIVEFOLD_ASSETS_DIR};
    World world;
    PhysicsWorld physics{world};
    NavigationSystem navigation{world};
    Game::TeamData red;
    Game::TeamData blue;
    Game::RoundModeData modeData;
    Game::RoundMode* mode = nullptr;
    std::vector<RoundNpcAgent*> agents;

    BotArena(benchmark::State& state, int count)
    {
        BenchArena::BuildArena(world);
        const std::vector<SceneObject*> roots = world.GetActiveScene()->GetRootObjects();
        NavMeshBuildInput input;
        GatherBuildInput(roots, input);
        input.settings.agentRadius = 0.4f;
        input.settings.agentHeight = 1.8f;
        navigation.Install(NavMesh::Bake(input));

        const Template* bot = store.LoadTemplate("Characters/Bot");
        if (!bot || !navigation.GetNavMesh()) {
            state.SkipWithError("Characters/Bot or the arena's mesh did not load");
            return;
        }
        // A stand-in local player (the behaviours run only in a match with one), far off.
        SceneObject& player = world.CreateObject("Player");
        player.AddComponent<Controller::Network::NetworkCharacter>();
        player.AddComponent<Controller::Character::PlayerCharacter>().Initialize(0);

        red.m_Id = 0;
        blue.m_Id = 1;
        modeData.m_Teams = {AssetRef<Game::TeamData>(&red), AssetRef<Game::TeamData>(&blue)};
        modeData.m_TeamSize = count / 2;
        mode = &world.CreateObject("Mode").AddComponent<Game::RoundMode>();
        auto* teams = &world.CreateObject("Teams").AddComponent<Game::TeamManager>();
        Controller::Network::CharacterArray characters;
        for (int i = 0; i < count; ++i) {
            // A ring between the crates, facing every way.
            const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(count);
            const float radius = 4.0f + 12.0f * static_cast<float>(i % 5) / 4.0f;
            const Vec3 at = Math::Euler(0, angle, 0) * Vec3(0, 0, radius) + Vec3(0, 0.05f, 0);
            SceneObject& o = world.Instantiate(bot->GetRoot(), at, Math::Euler(0, angle, 0));
            auto* character = o.GetComponent<Controller::Character::BaseCharacter>();
            character->Initialize(i + 1);
            characters.emplace_back(character);
            agents.push_back(o.GetComponent<RoundNpcAgent>());
        }
        teams->BuildTeams(modeData, characters);
        for (RoundNpcAgent* agent : agents) {
            agent->SetMode(mode);
            agent->Initialize();
            agent->EnableOrDisable(true);
        }
        for (int i = 0; i < 30; ++i) {
            world.Step(1.0f / 60.0f);
        }
    }
    // Every bot attacks the first enemy it finds in the team map.
    void Attack()
    {
        const auto& map = Game::TeamManager::Instance()->CharacterMap();
        for (RoundNpcAgent* agent : agents) {
            for (const Game::TeamCharacters& team : map) {
                if (team.team != agent->BotRoundCharacter()->TeamMember()->Team() && !team.characters.empty()) {
                    agent->SetTarget(team.characters[static_cast<std::size_t>(agent->BotCharacter()->ActorId()) % team.characters.size()].Get());
                    break;
                }
            }
            agent->SetAIType(agent->GetSceneObject().GetComponent<Controller::Bots::AttackCharacterAI>());
        }
    }
};

void BM_BotAgent_Scan(benchmark::State& state)
{
    BotArena arena(state, static_cast<int>(state.range(0)));
    if (arena.agents.empty()) {
        return;
    }
    for (RoundNpcAgent* agent : arena.agents) {
        agent->CheckTarget();   // the queues reach their size
        agent->SetTarget(nullptr);
    }
    std::size_t queued = 0;
    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        for (RoundNpcAgent* agent : arena.agents) {
            agent->CheckTarget();
            queued += agent->WaitingCount();
            agent->SetTarget(nullptr);
        }
    }
    AllocCounter::Report(state, before);
    state.counters["bots"] = static_cast<double>(arena.agents.size());
    state.counters["queued_per_scan"] =
        static_cast<double>(queued) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)) / static_cast<double>(arena.agents.size());
}
BENCHMARK(BM_BotAgent_Scan)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The scans of the frames between a sighting and its reaction time: the enemies already queued
// keep their queue places, and what is left to test is who is not queued yet.
void BM_BotAgent_ScanQueued(benchmark::State& state)
{
    BotArena arena(state, static_cast<int>(state.range(0)));
    if (arena.agents.empty()) {
        return;
    }
    for (RoundNpcAgent* agent : arena.agents) {
        agent->SetTarget(nullptr);
        agent->CheckTarget();   // queued once, kept from here on
    }
    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        for (RoundNpcAgent* agent : arena.agents) {
            agent->CheckTarget();
        }
    }
    AllocCounter::Report(state, before);
    state.counters["bots"] = static_cast<double>(arena.agents.size());
}
BENCHMARK(BM_BotAgent_ScanQueued)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The attack behaviour's keep-in-sight test, one sight line per bot: from behind the bot through
// its own capsule and bones to its target's chest, through the crowd of the others' bodies.
void BM_BotAgent_SightLine(benchmark::State& state)
{
    BotArena arena(state, static_cast<int>(state.range(0)));
    if (arena.agents.empty()) {
        return;
    }
    arena.Attack();
    std::size_t seen = 0;
    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        for (const RoundNpcAgent* agent : arena.agents) {
            seen += agent->IsTargetInSight() ? 1 : 0;
        }
    }
    AllocCounter::Report(state, before);
    state.counters["lines"] = static_cast<double>(arena.agents.size());
    state.counters["seen_share"] = static_cast<double>(seen) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)) /
                                   static_cast<double>(arena.agents.size());
}
BENCHMARK(BM_BotAgent_SightLine)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_Bots_Frame(benchmark::State& state)
{
    BotArena arena(state, static_cast<int>(state.range(0)));
    if (arena.agents.empty()) {
        return;
    }
    arena.Attack();
    for (int i = 0; i < 1500; ++i) {   // under way: paths planned, strafes drawn, buffers at size
        arena.world.Step(1.0f / 60.0f);
    }
    const std::uint64_t before = AllocCounter::Count();
    for (auto _ : state) {
        arena.world.Step(1.0f / 60.0f);
    }
    AllocCounter::Report(state, before);
    state.counters["bots"] = static_cast<double>(arena.agents.size());
}
BENCHMARK(BM_Bots_Frame)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
