/*
 * Gathers scenery into a bake input, turns it into an installed navigation mesh and assembles bots
 * that walk on it. Solid and Link only add to m_input, so they must come before Bake, and a test
 * that bakes a second scene clears m_input first. MakeBot then builds the character, and RunUntil
 * steps the world until a condition holds.
 */
#pragma once
// A small navigation scene for the bot tests: box scenery that is both physics colliders and
// the source of a baked navigation mesh (with optional links), and a bot-like character with
// the authored motor, Fall, Jump and the path-following ability, driven by the bots' handler.
#include "../character/abilities/MovementAbilityScene.h"

#include "src/bots/BotTypes.h"
#include "src/bots/NavigationAgentMovement.h"
#include "src/bots/NpcLocomotionHandler.h"
#include "src/character/abilities/Fall.h"
#include "src/character/abilities/Jump.h"

#include "engine/math/Math.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationSystem.h"

#include <functional>

namespace BotTest {

using namespace Engine;
using Controller::Bots::NavigationAgentMovement;
using Controller::Character::Abilities::Ability;

// The pointers do not own anything: they refer to components on the bot's root and to an ability
// held by its ability list, so they dangle once the root is destroyed.
struct NavBot {
    LocomotionTest::Character body;
    Controller::Character::Abilities::CharacterAbilities* abilities = nullptr;
    NavigationAgent* agent = nullptr;
    NavigationAgentMovement* movement = nullptr;

    Vec3 Position() const { return body.locomotion->Position(); }
};

class BotNavigationScene : public AbilityTest::MovementAbilityScene {
protected:
    BotNavigationScene() { Controller::Bots::RegisterBotTypes(TypeRegistry::Get()); }

    // A solid box in both worlds.
    void Solid(const Vec3& center, const Vec3& size)
    {
        Box(center, size);
        NavMeshSource source;
        source.shape.kind = ColliderShapeKind::Box;
        source.shape.size = size;
        // The size already sits in the shape, so the matrix carries the centre with a scale of 1;
        // scaling here as well would apply the size twice.
        source.localToWorld = Math::TRS(center, Quat(1, 0, 0, 0), Vec3(1.0f));
        m_input.sources.push_back(source);
    }
    void Link(const Vec3& start, const Vec3& end, OffMeshLinkKind kind, int area = NavArea::Walkable)
    {
        NavMeshLinkSource link;
        link.start = start;
        link.end = end;
        link.kind = kind;
        link.area = area;
        // A drop is crossed from start to end only, so its start must be the upper edge. The other
        // kinds work both ways.
        link.bidirectional = kind != OffMeshLinkKind::DropDown;
        m_input.links.push_back(link);
    }
    void Bake()
    {
        // Radius and height repeat what MakeBot gives the agent. If they differed, the mesh would
        // keep another clearance from walls and ceilings than the bot needs.
        m_input.settings.agentRadius = 0.4f;
        m_input.settings.agentHeight = 1.8f;
        navigation.Install(NavMesh::Bake(m_input));
    }

    // `components` adds components to the bot's root, `abilities` appends to its ability list.
    NavBot MakeBot(const Vec3& position, Controller::Bots::RotationOverrideMode mode = Controller::Bots::RotationOverrideMode::NavigationMesh,
                   const std::function<void(SceneObject&)>& components = {},
                   const std::function<void(std::vector<std::unique_ptr<Ability>>&)>& abilities = {})
    {
        NavBot bot;
        // The lambda fills the local bot through a reference, so it has to run before MakeBot
        // returns.
        bot.body = MakeCharacter(position, [&](Controller::Character::CharacterLocomotion& locomotion) {
            locomotion.m_MotorAcceleration = {1.2f, 0.0f, 1.2f};
            locomotion.m_MotorAirborneAcceleration = {0.9f, 0.0f, 0.9f};
            SceneObject& root = locomotion.GetSceneObject();
            root.AddComponent<Controller::Character::NpcCharacter>();
            bot.agent = &root.AddComponent<NavigationAgent>();
            bot.agent->m_Radius = 0.4f;
            bot.agent->m_Height = 1.8f;
            bot.agent->m_StoppingDistance = 0.5f;
            auto fall = std::make_unique<Controller::Character::Abilities::Fall>();
            fall->m_StartType = Ability::AbilityStartType::Automatic;
            fall->m_StopType = Ability::AbilityStopType::Automatic;
            fall->m_MinFallHeight = 0.4f;
            auto jump = std::make_unique<Controller::Character::Abilities::Jump>();
            jump->m_JumpForce = 4.0f;
            auto movement = std::make_unique<NavigationAgentMovement>();
            movement->m_StopType = Ability::AbilityStopType::Automatic;
            movement->m_RotationOverride = mode;
            // The pointer is taken before the ability moves into the list; after the move the
            // local unique_ptr is null.
            bot.movement = movement.get();
            auto& list = root.AddComponent<Controller::Character::Abilities::CharacterAbilities>();
            list.m_Abilities = List(std::move(fall), std::move(jump), std::move(movement));
            // The caller's hook sees a list that already holds Fall, Jump and the movement, so its
            // own abilities come after them when it appends.
            if (abilities) {
                abilities(list.m_Abilities);
            }
            bot.abilities = &list;
            locomotion.m_CharacterCollider.Get()->GetSceneObject().AddComponent<Controller::Character::CapsuleColliderPositioner>();
            root.AddComponent<Controller::Bots::NpcLocomotionHandler>();
            // Runs last, so that added components find the agent, the abilities and the handler
            // already on the root.
            if (components) {
                components(root);
            }
        });
        m_made.emplace_back(bot.body.root);
        return bot;
    }

    // Frames of 1/50 s (one physics step each) until `done`; false after `frames`.
    template <typename Done>
    bool RunUntil(Done done, int frames)
    {
        // The condition is tested after each step, so at least one step runs when frames is
        // positive. Callers also use it to record values every frame; 600 frames are 12 s.
        for (int i = 0; i < frames; ++i) {
            world.Step(LocomotionTest::Step);
            if (done()) {
                return true;
            }
        }
        return false;
    }

    // Bound to the base class's world, which is constructed before this member and destroyed after
    // it.
    NavigationSystem navigation{world};
    NavMeshBuildInput m_input;
};

} // namespace BotTest
