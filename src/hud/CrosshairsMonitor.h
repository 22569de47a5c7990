#pragma once
// CrosshairsMonitor: the crosshair. Every frame it casts the camera's line of sight and, when it
// rests on a living enemy's body, tints the crosshair and hands that body to the character's
// AutoShooting ability as its target (only while automatic shooting is saved on; otherwise the
// ability gets no target and never fires).
//
//   {"type": "CrosshairsMonitor", "m_Crosshair": {"ref": "crosshair", "component": "Image"},
//    "m_TargetColor": "#FF4A3D"}
//
// A target is a collider on m_RaycastLayerMask (triggers ignored) with a physics body whose
// object is a RoundCharacter that is alive and an enemy of the local player's team. The
// player's own colliders are looked through: the first-person camera sits inside its capsule.
#include "src/hud/CharacterMonitor.h"

#include "engine/core/Handle.h"
#include "engine/math/Types.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/Image.h"

#include <array>
#include <cstdint>

namespace Controller::Character::Abilities {
class AutoShooting;
}
namespace Controller::Camera {
class CameraController;
}
namespace Engine {
class PhysicsBody;
}
namespace Game {
class RoundCharacter;
class TeamMember;
}

namespace Hud {

class CrosshairsMonitor : public CharacterMonitor {
public:
    std::uint32_t m_RaycastLayerMask = 1u;   // the default layer only
    Engine::Ref<Engine::Image> m_Crosshair;   // optional
    Engine::Color m_DefaultColor{1.0f, 1.0f, 1.0f, 0.9f};
    Engine::Color m_TargetColor{1.0f, 0.29f, 0.24f, 1.0f};

    // The enemy body under the crosshair at the last frame, or null.
    Engine::Transform* Target() const { return m_target.Get(); }

    virtual bool IsTarget(const Engine::RaycastHit& hit) const;

    void OnAttachCharacter(Controller::Character::BaseCharacter* character) override;
    void OnUpdate() override;
    // A hidden crosshair aims at nothing: the ability's target is cleared.
    void OnDisable() override;

private:
    bool IsOwnCollider(const Engine::RaycastHit& hit) const;
    Engine::Transform* FindTarget();
    // The nearest hit along the ray that is not the player's own; complete is false when the hit
    // buffer filled (a nearer hit may be missing).
    const Engine::RaycastHit* NearestHit(const Engine::Vec3& origin, const Engine::Vec3& direction, float distance,
                                         bool& complete);

    // How far the first, short line-of-sight ray reaches (metres).
    static constexpr float NearSightDistance = 8.0f;

    // The round character of the body last under the crosshair: the line of sight rests on
    // one body for many frames, and finding the component is a walk of the body's components.
    const Game::RoundCharacter* RoundCharacterOf(const Engine::PhysicsBody& body) const;

    Engine::Ref<Engine::Transform> m_target;
    mutable Engine::Ref<Engine::PhysicsBody> m_lastBody;
    mutable Engine::Ref<Game::RoundCharacter> m_lastRoundCharacter;
    Engine::Ref<Controller::Camera::CameraController> m_camera;
    Engine::Ref<Game::TeamMember> m_teamMember;
    Controller::Character::Abilities::AutoShooting* m_autoShooting = nullptr;   // lives with the character
    std::array<Engine::RaycastHit, 8> m_hits{};
};

} // namespace Hud
