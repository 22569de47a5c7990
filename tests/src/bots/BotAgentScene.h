#pragma once
// The bot agent tests' scene: the navigation scene with a floor, a round mode, a team manager
// and six fighters (three a side) dealt into two teams. Each fighter is a bot-like character
// with health, team membership, the agent and both behaviours, and the abilities the
// behaviours use (running, path following, aim, Use); nobody holds a weapon.
#include "BotNavigationScene.h"

#include "src/bots/BotBehaviours.h"
#include "src/bots/RotateToAimTarget.h"
#include "src/bots/RoundNpcAgent.h"
#include "src/character/DamageData.h"
#include "src/character/Health.h"
#include "src/core/Random.h"
#include "src/character/abilities/SpeedChange.h"
#include "src/game/GameTypes.h"
#include "src/game/RoundCharacter.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamData.h"
#include "src/game/TeamManager.h"
#include "src/weapons/ItemAbilities.h"
#include "src/weapons/WeaponTypes.h"

#include "engine/core/Time.h"

#include <memory>
#include <vector>

namespace BotTest {

using Controller::Bots::AgentViewZone;
using Controller::Bots::AttackCharacterAI;
using Controller::Bots::MoveToPointAI;
using Controller::Bots::RoundNpcAgent;
using Game::RoundCharacter;

struct Fighter {
    NavBot bot;
    RoundCharacter* round = nullptr;
    RoundNpcAgent* agent = nullptr;
    MoveToPointAI* patrol = nullptr;
    AttackCharacterAI* attack = nullptr;
    Controller::Character::CharacterHealth* health = nullptr;

    SceneObject& Object() const { return *bot.body.root; }
    // Stands the fighter at `position` facing `yaw` degrees.
    void Place(const Vec3& position, float yaw = 0.0f) const
    {
        auto* character = bot.body.root->GetComponent<Controller::Character::BaseCharacter>();
        character->PlaceAt(position, Math::AngleAxis(yaw, Math::Up));
        character->TurnTo(yaw);   // as the team placement does: the heading follows
    }
};

class BotAgentScene : public BotNavigationScene {
protected:
    BotAgentScene()
    {
        Corekit::Random::Seed(20261225);   // the same teams whatever ran before
        Game::RegisterGameTypes(TypeRegistry::Get());
        Controller::Items::RegisterWeaponTypes(TypeRegistry::Get());
        Solid({0, -0.5f, 0}, {80, 1, 80});
        Bake();
        m_red.m_Id = 0;
        m_blue.m_Id = 1;
        m_modeData.m_Teams = {Engine::AssetRef<Game::TeamData>(&m_red), Engine::AssetRef<Game::TeamData>(&m_blue)};
        m_modeData.m_TeamSize = 3;
        mode = &world.CreateObject("Mode").AddComponent<Game::RoundMode>();
        teams = &world.CreateObject("Teams").AddComponent<Game::TeamManager>();
        Controller::Network::CharacterArray all;
        for (int i = 0; i < 6; ++i) {
            Fighter f = MakeFighter({static_cast<float>(i) * 3.0f, 0, -30});
            all.emplace_back(f.bot.body.root->GetComponent<Controller::Character::BaseCharacter>());
            m_all.push_back(f);
        }
        teams->BuildTeams(m_modeData, all);
        // Roles by the dealt teams: the bot under test, its two mates and three enemies.
        for (const Fighter& f : m_all) {
            if (f.round->TeamMember()->Team() != &m_red) {
                blue.push_back(f);
            } else if (!bot.agent) {
                bot = f;
            } else {
                mates.push_back(f);
            }
        }
        Steps(3);
        for (const Fighter& f : m_all) {
            f.agent->SetMode(mode);
            f.agent->Initialize();
        }
        // Everyone far away and facing away until a test places them.
        for (std::size_t i = 0; i < m_all.size(); ++i) {
            m_all[i].Place({static_cast<float>(i) * 3.0f - 8.0f, 0, -30}, 180.0f);
        }
        bot.agent->m_ViewZones.clear();
    }

    Fighter MakeFighter(const Vec3& position)
    {
        Fighter f;
        f.bot = MakeBot(position, Controller::Bots::RotationOverrideMode::NavigationMesh, [&](SceneObject& root) {
            f.health = &root.AddComponent<Controller::Character::CharacterHealth>();
            root.AddComponent<Game::TeamMember>();
            f.round = &root.AddComponent<RoundCharacter>();
            f.agent = &root.AddComponent<RoundNpcAgent>();
            f.patrol = &root.AddComponent<MoveToPointAI>();
            f.attack = &root.AddComponent<AttackCharacterAI>();
        }, [](std::vector<std::unique_ptr<Ability>>& list) {
            list.push_back(std::make_unique<Controller::Character::Abilities::SpeedChange>());
            auto aim = std::make_unique<Controller::Bots::RotateToAimTarget>();
            aim->m_StartType = Ability::AbilityStartType::Automatic;
            list.push_back(std::move(aim));
            list.push_back(std::make_unique<Controller::Character::Abilities::Use>());
        });
        return f;
    }

    static AgentViewZone Zone(float angle, float distance, float reaction)
    {
        AgentViewZone z;
        z.m_Angle = angle;
        z.m_Distance = distance;
        z.m_ReactionTime = reaction;
        return z;
    }
    // `victim` takes `amount` from `attacker` (a kill by default).
    static void Hurt(const Fighter& victim, const Fighter& attacker, int amount = 1000)
    {
        Controller::Character::DamageData damage;
        damage.Amount = amount;
        damage.SetOriginator(&attacker.Object(), &attacker.Object());
        victim.health->ApplyDamage(damage);
    }
    // The bot at the origin facing +z, and a frame for the physics to see everyone in place.
    void StandBot()
    {
        bot.Place({0, 0, 0});
        Frame();
    }
    // Frames of 1/50 s until `seconds` of game time have passed.
    void Wait(float seconds) { Steps(static_cast<int>(std::lround(seconds / LocomotionTest::Step))); }
    // One frame of the agent's own scan (the behaviours stay off).
    void Frame() { world.Step(LocomotionTest::Step); }

    Game::TeamData m_red;
    Game::TeamData m_blue;
    Game::RoundModeData m_modeData;
    Game::RoundMode* mode = nullptr;
    Game::TeamManager* teams = nullptr;
    std::vector<Fighter> m_all;
    Fighter bot;
    std::vector<Fighter> mates;
    std::vector<Fighter> blue;
};

} // namespace BotTest
