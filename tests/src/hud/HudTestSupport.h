#pragma once
// Shared fixture of the HUD monitor tests: the game fixture's world, bare characters (a health,
// a team, a pose), a camera controller with a camera, and the local-player spawn announcement.
#include "../game/GameTestSupport.h"

#include "src/camera/CameraController.h"
#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/core/EventHandler.h"
#include "src/game/TeamData.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiObjects.h"

#include <string>

namespace HudTest {

class HudFixture : public GameTest::GameFixture {
protected:
    ~HudFixture() override { Corekit::EventHandler::Clear(); }

    // A character at `position` facing `yaw` degrees, with `maxHealth` hit points and a team.
    Controller::Character::BaseCharacter& MakeCharacter(const std::string& name, Engine::Vec3 position = {},
                                                        float yaw = 0.0f, int maxHealth = 100,
                                                        const Game::TeamData* team = nullptr)
    {
        Engine::SceneObject& o = world.CreateObject(name);
        o.SetActive(false);   // companions are found on creation
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
        o.AddComponent<Controller::Character::CharacterHealth>().m_MaxHealth = maxHealth;
        o.AddComponent<Game::TeamMember>().SetTeam(team);
        auto& character = o.AddComponent<Controller::Character::BaseCharacter>();
        o.SetActive(true);
        return character;
    }

    // The camera controller singleton, with a camera on it.
    Controller::Camera::CameraController& MakeCamera()
    {
        Engine::SceneObject& o = world.CreateObject("Main Camera");
        o.SetActive(false);
        o.AddComponent<Engine::Camera>();
        auto& controller = o.AddComponent<Controller::Camera::CameraController>();
        o.SetActive(true);
        return controller;
    }

    // A HUD element: an active UI object with a T on it (fields set by `setup` before creation).
    template <typename T, typename Setup>
    T& MakeMonitor(const std::string& name, Setup setup, Engine::Transform* parent = nullptr)
    {
        Engine::SceneObject& o = Engine::UiObjects::Create(world, name, parent).GetSceneObject();
        o.SetActive(false);
        T& monitor = o.AddComponent<T>();
        setup(monitor);
        o.SetActive(true);
        return monitor;
    }

    static void Spawn(Controller::Character::BaseCharacter& character)
    {
        Corekit::EventHandler::Execute(Controller::CharacterEvents::OnLocalCharacterSpawned, &character);
    }

    // A hit of `amount` from `attacker` (standing where it stands) on `target`.
    static void Hit(Controller::Character::BaseCharacter& target, int amount, Engine::SceneObject* attacker,
                    Engine::Vec3 direction = {0.0f, 0.0f, 1.0f})
    {
        const Engine::Vec3 from = attacker ? attacker->GetTransform().GetPosition() : Engine::Vec3(0.0f);
        target.Health()->ApplyDamage(amount, from, direction, attacker, nullptr, nullptr, false);
    }
};

} // namespace HudTest
