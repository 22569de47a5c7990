/*
 * Switches a character between animated and simulated. A skin change gathers the bodies and
 * colliders and puts them in the animated state; a death stores the push and its point, then
 * starts the ability, which goes limp at once or after a delay; revival stops it. Both directions
 * run through EnableRagdoll, which flips animator, bones, colliders and main body together. While
 * limp, a check that reschedules itself compares bone poses until they have held still long
 * enough, then freezes them. The scheduled callbacks hold a plain pointer to this object, so they
 * are cancelled before it goes.
 */
#include "src/character/abilities/Ragdoll.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CameraRig.h"
#include "src/character/CharacterSkin.h"
#include "src/character/DamageData.h"
#include "src/character/EventNames.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"

#include <cmath>

namespace Controller::Character::Abilities {

using Engine::Vec3;

Ragdoll::~Ragdoll()
{
    m_events.Clear();
    CancelDelay();
    CancelRestCheck();
}

void Ragdoll::OnAwake()
{
    m_bodies.clear();
    m_colliders.clear();
    if (Engine::SceneObject* object = CharacterObject()) {
        m_mainBody = object->GetComponent<Engine::PhysicsBody>();
        m_events.Add(*object, CharacterEvents::OnCharacterSkinChanged, Corekit::Bind<&Ragdoll::OnSkinChanged>(this));
        m_events.Add(*object, CharacterEvents::OnCharacterDeath, Corekit::Bind<&Ragdoll::OnDeath>(this));
        m_events.Add(*object, CharacterEvents::OnCharacterRevive, Corekit::Bind<&Ragdoll::OnCharacterRevive>(this));
    }
}

void Ragdoll::OnDestroy()
{
    m_events.Clear();
    CancelDelay();
    CancelRestCheck();
}

void Ragdoll::OnSkinChanged(CharacterSkin* skin)
{
    m_bodies.clear();
    m_colliders.clear();
    if (skin) {
        std::vector<Engine::PhysicsBody*> bodies;
        skin->GetSceneObject().GetComponentsInChildren<Engine::PhysicsBody>(bodies, true);
        m_bodies.assign(bodies.begin(), bodies.end());
        std::vector<Engine::Collider*> colliders;
        skin->GetSceneObject().GetComponentsInChildren<Engine::Collider>(colliders, true);
        m_colliders.assign(colliders.begin(), colliders.end());
        const RagdollBuilder* builder = skin->GetSceneObject().GetComponent<RagdollBuilder>();
        const RagdollProfile* profile = builder ? builder->m_Profile.Get() : nullptr;
        // Without a builder or a profile the default rest values apply, so settings of the
        // previous skin do not linger.
        m_rest = profile ? profile->m_Rest : RagdollRest{};
    }
    // CheckRest and EnableRagdoll index both lists with the same i, so they must keep equal
    // lengths.
    m_lastPoses.resize(m_bodies.size());
    EnableRagdoll(false, Vec3(0.0f), Vec3(0.0f));
}

void Ragdoll::OnDeath(const DamageData& damageData)
{
    // A further death while the ability runs is ignored, so the first push and its point stay.
    if (!m_StartOnDeath || IsActive()) {
        return;
    }
    m_force = damageData.Direction * m_DeathForceMultiplier;
    if (damageData.HitPoint) {
        m_position = *damageData.HitPoint;
    } else if (const Engine::Collider* hit = damageData.HitCollider.Get()) {
        m_position = hit->GetWorldCenter();
    } else if (const Engine::Transform* transform = CharacterTransform()) {
        m_position = transform->GetPosition();
    }
    // Comes last because a start without delay reads m_force and m_position at once.
    StartAbility();
}

void Ragdoll::OnCharacterRevive()
{
    if (IsActive()) {
        StopAbility();
    }
}

void Ragdoll::SetParameters(const Vec3& force, const Vec3& position)
{
    m_force = force;
    m_position = position;
}

bool Ragdoll::IsLocalPlayer() const
{
    const BaseCharacter* character = Character();
    // The null test matters: without it a missing character would equal a missing local player.
    return character && character == PlayerCharacter::Local();
}

void Ragdoll::OnAbilityStarted()
{
    if (m_SetCameraType && IsLocalPlayer()) {
        if (ICameraRig* rig = ICameraRig::Current()) {
            rig->SetRagdollView();
        }
    }
    CancelDelay();
    if (m_StartDelay <= 0.0f) {
        EnableRagdoll(true, m_force, m_position);
        return;
    }
    // The handle to the owning component is tested before the callback touches this object, which
    // it reaches only through a plain pointer.
    const Engine::Ref<CharacterAbilities> owner(Abilities());
    m_delay = Corekit::Scheduler::Schedule(m_StartDelay, [owner, this] {
        if (owner.Get()) {
            m_delay = {};
            EnableRagdoll(true, m_force, m_position);
        }
    });
}

void Ragdoll::OnAbilityStopped()
{
    // A stop during the start delay drops the pending callback, which would otherwise make a
    // revived character go limp.
    CancelDelay();
    if (m_SetCameraType && IsLocalPlayer()) {
        if (ICameraRig* rig = ICameraRig::Current()) {
            rig->SetFirstPersonView(rig->IsFirstPersonSaved());
        }
    }
    EnableRagdoll(false, Vec3(0.0f), Vec3(0.0f));
}

void Ragdoll::CancelDelay()
{
    if (m_delay.IsPending()) {
        Corekit::Scheduler::Cancel(m_delay);
    }
    m_delay = {};
}

void Ragdoll::CancelRestCheck()
{
    if (m_restCheck.IsPending()) {
        Corekit::Scheduler::Cancel(m_restCheck);
    }
    m_restCheck = {};
}

void Ragdoll::ScheduleRestCheck()
{
    const Engine::Ref<CharacterAbilities> owner(Abilities());
    m_restCheck = Corekit::Scheduler::Schedule(m_rest.m_CheckInterval, [owner, this] {
        if (owner.Get()) {
            m_restCheck = {};
            CheckRest();
        }
    });
}

// Takes one sample and either freezes the bones or books the next sample. With m_Angle 10 the
// limit is cos(5 degrees), about 0.9962: a bone that turned 4 degrees since the last sample gives
// 0.9994 and counts as still. The absolute value is needed because a quaternion and its negative
// are the same turn.
void Ragdoll::CheckRest()
{
    if (!m_limp || m_frozen) {
        return;
    }
    // Turns compared as the cosine of half the angle: |dot| of two unit quaternions.
    const float minDot = std::cos(0.5f * m_rest.m_Angle * Engine::Math::Deg2Rad);
    const float maxDistance2 = m_rest.m_Distance * m_rest.m_Distance;
    bool quiet = true;
    for (std::size_t i = 0; i < m_bodies.size(); ++i) {
        const Engine::PhysicsBody* body = m_bodies[i].Get();
        if (!body) {
            continue;
        }
        const Engine::Transform& t = body->GetTransform();
        const BonePose now{t.GetPosition(), t.GetRotation()};
        BonePose& last = m_lastPoses[i];
        quiet = quiet && Engine::Math::SqrMagnitude(now.position - last.position) <= maxDistance2 &&
                std::abs(glm::dot(now.rotation, last.rotation)) >= minDot;
        // Stored for moving bones too, so each sample is measured against the one before it and
        // not against the start of the fall.
        last = now;
    }
    // One moving bone resets the clock. With an interval of 0.5 and m_Time 1, two quiet samples in
    // a row are needed.
    m_quietFor = quiet ? m_quietFor + m_rest.m_CheckInterval : 0.0f;
    m_limpFor += m_rest.m_CheckInterval;
    // A m_LongestLimp of 0 switches the time cap off. A m_Time of 0 freezes at the first sample,
    // moving or not.
    if (m_quietFor >= m_rest.m_Time || (m_rest.m_LongestLimp > 0.0f && m_limpFor >= m_rest.m_LongestLimp)) {
        Freeze();
        return;
    }
    ScheduleRestCheck();
}

void Ragdoll::Freeze()
{
    // m_limp stays true: a frozen body is still a ragdoll, and EnableRagdoll is what clears the
    // freeze.
    m_frozen = true;
    for (const Engine::Ref<Engine::PhysicsBody>& ref : m_bodies) {
        if (Engine::PhysicsBody* body = ref.Get()) {
            body->m_KinematicContacts = true;   // still solid to the bodies that fall on it
            body->m_KinematicAsleep = true;
            body->SetKinematic(true);
        }
    }
}

void Ragdoll::EnableRagdoll(bool enable, const Vec3& force, const Vec3& position)
{
    m_limp = enable;
    m_frozen = false;
    CancelRestCheck();
    if (enable) {
        m_quietFor = 0.0f;
        m_limpFor = 0.0f;
        // Seeds the poses so that the first sample measures one interval of movement rather than
        // the distance from an old pose.
        for (std::size_t i = 0; i < m_bodies.size(); ++i) {
            if (const Engine::PhysicsBody* body = m_bodies[i].Get()) {
                m_lastPoses[i] = {body->GetTransform().GetPosition(), body->GetTransform().GetRotation()};
            }
        }
        ScheduleRestCheck();
    }
    if (AnimatorMonitor* monitor = Monitor()) {
        monitor->EnableOrDisable(!enable);
    }
    CharacterLocomotion* locomotion = Locomotion();
    if (enable && locomotion) {
        locomotion->ResetRotationPosition();
    }
    const bool push = enable && force != Vec3(0.0f);
    for (const Engine::Ref<Engine::PhysicsBody>& ref : m_bodies) {
        if (Engine::PhysicsBody* body = ref.Get()) {
            // Alive, the bones only carry what queries see (as the builder made them).
            body->m_KinematicContacts = false;
            body->m_KinematicAsleep = false;
            // Comes before the impulse, so the body is already dynamic when the push arrives. Each
            // body takes the whole force, not a share: a direction of length 1 with multiplier 3
            // gives every bone an impulse of 3.
            body->SetKinematic(!enable);
            if (push) {
                body->AddImpulseAtPosition(force, position);
            }
        }
    }
    for (const Engine::Ref<Engine::Collider>& ref : m_colliders) {
        if (Engine::Collider* collider = ref.Get()) {
            collider->SetEnabled(enable);
        }
    }
    if (locomotion) {
        // The locomotion's colliders get the opposite flag to the ragdoll's, so one set gives way
        // as the other takes over.
        for (const Engine::Ref<Engine::Collider>& ref : locomotion->Colliders()) {
            if (Engine::Collider* collider = ref.Get()) {
                collider->SetEnabled(!enable);
            }
        }
    }
    if (Engine::PhysicsBody* body = m_mainBody.Get()) {
        // The main body also runs opposite to the bones: kinematic while they are dynamic.
        body->SetKinematic(enable);
    }
}

} // namespace Controller::Character::Abilities
