/*
 * Builds characters that carry a chosen list of abilities and runs them in a fixed order on every
 * physics step. MakeHero assembles the character and hands back a Hero, whose driver passes the
 * test's input to the locomotion, then updates the abilities, then the locomotion, so an ability
 * sees the input of the same step before the motion is carried out. Tests change the driver's
 * input or call the ability list directly, step the scene and read the result through the Hero.
 * Characters are recorded for removal at teardown, and shared state is reset before and after each
 * test.
 */
#pragma once
// The locomotion tests' small physics scene with abilities on the character: a bot-like
// character (NpcCharacter, locomotion, capsule positioner, ability list) whose physics steps run
// the locomotion handler's order (Move, UpdateAbilities, UpdateLocomotion) with the test's input.
#include "../locomotion/LocomotionTestSupport.h"

#include "src/character/NpcCharacter.h"
#include "src/character/abilities/AbilityTypes.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/locomotion/CapsuleColliderPositioner.h"
#include "src/core/CoreModule.h"
#include "src/core/EventHandler.h"

#include <memory>
#include <utility>
#include <vector>

namespace AbilityTest {

using Controller::Character::Abilities::Ability;
using Controller::Character::Abilities::CharacterAbilities;

// The locomotion handler's physics step, with the test's stick and heading.
class AbilityDriver final : public Engine::Component {
public:
    Engine::Vec2 input{0.0f};
    float yaw = 0.0f;
    // Both pointers are used unchecked in the physics step, so they have to be set before the
    // first one; MakeHero does this before it returns.
    Controller::Character::CharacterLocomotion* locomotion = nullptr;
    CharacterAbilities* abilities = nullptr;

    void OnPhysicsStep() override
    {
        locomotion->Move(input.x, input.y, yaw, Engine::Time::DeltaTime());
        abilities->UpdateAbilities();
        locomotion->UpdateLocomotion();
    }
};

// Plain pointers into the scene that own nothing: a Hero is usable only until its root object is
// destroyed.
struct Hero {
    LocomotionTest::Character body;
    CharacterAbilities* abilities = nullptr;
    AbilityDriver* driver = nullptr;

    Controller::Character::CharacterLocomotion& Locomotion() const { return *body.locomotion; }
    Engine::Vec3 Position() const { return body.locomotion->Position(); }
    template <typename T>
    T* Get() const
    {
        return abilities->GetAbility<T>();
    }
};

class MovementAbilityScene : public LocomotionTest::LocomotionScene {
protected:
    MovementAbilityScene()
    {
        Core::ResetDomain();
        Controller::Character::RegisterAbilityTypes(Engine::TypeRegistry::Get());
    }
    ~MovementAbilityScene() override
    {
        // The objects go while the event handler still has its registrations; the handler and the
        // domain are cleared after them, so nothing carries over to the next test.
        for (const Engine::Ref<Engine::SceneObject>& o : m_made) {
            if (Engine::SceneObject* object = o.Get()) {
                world.DestroyImmediate(*object);
            }
        }
        Corekit::EventHandler::Clear();
        Core::ResetDomain();
    }

    // A character standing at `position` with these abilities (list order = priority).
    Hero MakeHero(const Engine::Vec3& position, std::vector<std::unique_ptr<Ability>> abilities)
    {
        Hero h;
        h.body = MakeCharacter(position, [&](Controller::Character::CharacterLocomotion& locomotion) {
            Engine::SceneObject& root = locomotion.GetSceneObject();
            root.AddComponent<Controller::Character::NpcCharacter>();
            auto& list = root.AddComponent<CharacterAbilities>();
            list.m_Abilities = std::move(abilities);
            h.abilities = &list;
            locomotion.m_CharacterCollider.Get()->GetSceneObject().AddComponent<Controller::Character::CapsuleColliderPositioner>();
            h.driver = &root.AddComponent<AbilityDriver>();
        });
        // Filled in here because the body is known only once MakeCharacter has returned.
        h.driver->locomotion = h.body.locomotion;
        h.driver->abilities = h.abilities;
        m_made.emplace_back(h.body.root);
        return h;
    }

    // An initializer list would have to copy the unique pointers, which is not possible, so they
    // are moved in one by one. The comma fold runs left to right, which keeps the argument order
    // and with it the priority.
    template <typename... T>
    static std::vector<std::unique_ptr<Ability>> List(std::unique_ptr<T>... abilities)
    {
        std::vector<std::unique_ptr<Ability>> list;
        (list.push_back(std::move(abilities)), ...);
        return list;
    }

    std::vector<Engine::Ref<Engine::SceneObject>> m_made;
};

} // namespace AbilityTest
