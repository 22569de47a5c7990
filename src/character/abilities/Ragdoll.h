#pragma once
// Ragdoll: a dead character goes limp. On death the skin's ragdoll bodies (built by its
// RagdollBuilder) turn dynamic and take the killing hit's push, the animation stops, the hit
// colliders give way to the ragdoll's colliders and the capsule body holds still; on revival
// all of it is undone and the skeleton snaps back to the animated pose.
//
//   { "type": "Ragdoll", "m_DeathForceMultiplier": 3 }   // first in the list: it outranks the rest
//
// The push is the hit's direction x m_DeathForceMultiplier, applied as an impulse to every
// ragdoll body at the point where the killing ray struck (the hit collider's centre for damage
// without a hit point, the character's position without either), so a shot body falls along
// the shot instead of spinning about the world origin. The local player's camera follows the
// body (ragdoll view) while it lies and returns to the saved perspective on revival.
//
// Once the body lies still (the skin's RagdollProfile::m_Rest) it freezes where it lies: the
// bones turn kinematic and asleep, solid to other falling bodies and hit by rays, and cost the
// physics step nothing until revival.
#include "src/character/abilities/Ability.h"
#include "src/character/abilities/RagdollProfile.h"
#include "src/core/Scheduler.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Handle.h"
#include "engine/math/Types.h"

#include <vector>

namespace Engine {
class Collider;
class PhysicsBody;
}

namespace Controller::Character {
class CharacterSkin;
class DamageData;
}

namespace Controller::Character::Abilities {

class Ragdoll : public Ability {
public:
    // --- authored ------------------------------------------------------------------------------
    bool m_StartOnDeath = true;
    bool m_SetCameraType = true;           // the local player's camera follows the body
    float m_StartDelay = 0.0f;             // seconds between the start and going limp
    float m_DeathForceMultiplier = 3.0f;   // impulse per unit of the hit's direction

    ~Ragdoll() override;

    // --- state ---------------------------------------------------------------------------------
    bool IsLimp() const { return m_limp; }
    bool IsFrozen() const { return m_frozen; }
    Engine::Vec3 Force() const { return m_force; }
    Engine::Vec3 Position() const { return m_position; }
    std::size_t BodyCount() const { return m_bodies.size(); }

    void SetParameters(const Engine::Vec3& force, const Engine::Vec3& position);
    // Limp (enable) or animated: the animators, the ragdoll bodies and colliders, the hit
    // colliders and the capsule body, in that order.
    void EnableRagdoll(bool enable, const Engine::Vec3& force, const Engine::Vec3& position);
    virtual void OnDeath(const DamageData& damageData);
    void OnCharacterRevive();
    void OnSkinChanged(CharacterSkin* skin);

    // --- hooks ---------------------------------------------------------------------------------
    void OnAwake() override;
    void OnDestroy() override;
    void OnAbilityStarted() override;
    void OnAbilityStopped() override;

private:
    bool IsLocalPlayer() const;
    void CancelDelay();
    void CancelRestCheck();
    void ScheduleRestCheck();
    void CheckRest();   // on the rest check's interval while limp
    void Freeze();

    struct BonePose {
        Engine::Vec3 position{0.0f};
        Engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    std::vector<Engine::Ref<Engine::PhysicsBody>> m_bodies;
    std::vector<Engine::Ref<Engine::Collider>> m_colliders;
    Engine::Ref<Engine::PhysicsBody> m_mainBody;
    Engine::Vec3 m_force{0.0f};
    Engine::Vec3 m_position{0.0f};
    bool m_limp = false;
    bool m_frozen = false;
    Corekit::ScheduledEvent m_delay;
    RagdollRest m_rest;
    std::vector<BonePose> m_lastPoses;   // one per body, at the last rest check
    float m_quietFor = 0.0f;
    float m_limpFor = 0.0f;
    Corekit::ScheduledEvent m_restCheck;
    Corekit::Subscriptions m_events;
};

} // namespace Controller::Character::Abilities
