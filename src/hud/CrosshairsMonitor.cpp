/*
 * Turns the camera's line of sight into one target per update. OnUpdate asks FindTarget, which
 * casts through NearestHit into the shared m_hits buffer and lets IsTarget judge the single hit
 * that remains; the resulting transform, or null, then drives m_target, the crosshair colour and
 * the auto-shooting ability. OnAttachCharacter has to run with a character first, because it
 * fetches the camera, team member and ability that the later steps read. Until then FindTarget
 * returns null.
 */
#include "src/hud/CrosshairsMonitor.h"

#include "src/camera/CameraController.h"
#include "src/character/BaseCharacter.h"
#include "src/character/Health.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/game/RoundCharacter.h"
#include "src/game/SaveManager.h"
#include "src/game/TeamData.h"
#include "src/weapons/ItemAbilities.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"

namespace Hud {

using Controller::Character::BaseCharacter;
using Controller::Character::Abilities::AutoShooting;

// Clears the per-character references before looking at the new character, so attaching null
// leaves nothing of the previous one behind. The m_lastBody cache may stay: it is keyed by the
// body that was hit, not by the player.
void CrosshairsMonitor::OnAttachCharacter(BaseCharacter* character)
{
    CharacterMonitor::OnAttachCharacter(character);
    m_autoShooting = nullptr;
    m_teamMember.Reset();
    m_camera.Reset();
    m_target.Reset();
    if (!character) {
        return;
    }
    if (Controller::Character::Abilities::CharacterAbilities* abilities = character->Abilities()) {
        m_autoShooting = abilities->GetAbility<AutoShooting>();
    }
    m_camera = Controller::Camera::CameraController::Instance();
    m_teamMember = character->GetComponent<Game::TeamMember>();
}

// Matches the character's own transform and its descendants. Without a character or a hit
// transform it answers false, so the hit counts as foreign.
bool CrosshairsMonitor::IsOwnCollider(const Engine::RaycastHit& hit) const
{
    const BaseCharacter* character = Character();
    if (!character || !hit.transform) {
        return false;
    }
    const Engine::Transform& own = character->GetTransform();
    return hit.transform == &own || hit.transform->IsChildOf(own);
}

bool CrosshairsMonitor::IsTarget(const Engine::RaycastHit& hit) const
{
    if (IsOwnCollider(hit) || !hit.collider) {
        return false;
    }
    // Layer 3 tests bit 8 of the mask. NearestHit already casts with this mask, so the test
    // matters for hits that callers of this public method bring themselves.
    if ((m_RaycastLayerMask & (1u << hit.collider->GetSceneObject().GetLayer())) == 0) {
        return false;
    }
    // A hit without a physics body, such as plain scenery, ends as a null health below. Passing
    // that test therefore also proves that other is not null, which the TeamMember call relies on.
    const Game::RoundCharacter* other = hit.body ? RoundCharacterOf(*hit.body) : nullptr;
    const BaseCharacter* otherCharacter = other ? other->Character() : nullptr;
    const Controller::Character::CharacterHealth* health = otherCharacter ? otherCharacter->Health() : nullptr;
    if (!health || !health->IsAlive()) {
        return false;
    }
    const Game::TeamMember* mine = m_teamMember.Get();
    const Game::TeamMember* theirs = other->TeamMember();
    return mine && theirs && mine->IsEnemy(*theirs);
}

const Game::RoundCharacter* CrosshairsMonitor::RoundCharacterOf(const Engine::PhysicsBody& body) const
{
    // Looks the component up again when the body changes or the cached component is null, so a
    // body without a RoundCharacter is searched on each call. The const_cast only lets the Ref
    // store the body.
    if (m_lastBody.Get() != &body || !m_lastRoundCharacter) {
        m_lastBody = const_cast<Engine::PhysicsBody*>(&body);
        m_lastRoundCharacter = body.GetSceneObject().GetComponent<Game::RoundCharacter>();
    }
    return m_lastRoundCharacter.Get();
}

// The returned pointer refers into m_hits, so the next call overwrites what it points to; use it
// before casting again. The scan does not rely on the order of the hits.
const Engine::RaycastHit* CrosshairsMonitor::NearestHit(const Engine::Vec3& origin, const Engine::Vec3& direction,
                                                        float distance, bool& complete)
{
    const int count = Engine::Physics::RaycastNonAlloc(origin, direction, m_hits, distance, m_RaycastLayerMask,
                                                       Engine::QueryTriggers::Ignore);
    // A full buffer may have left out a nearer hit.
    complete = count < static_cast<int>(m_hits.size());
    // The nearest hit that is not the player's own body decides.
    const Engine::RaycastHit* nearest = nullptr;
    for (int i = 0; i < count; ++i) {
        const Engine::RaycastHit& hit = m_hits[static_cast<std::size_t>(i)];
        if (!IsOwnCollider(hit) && (!nearest || hit.distance < nearest->distance)) {
            nearest = &hit;
        }
    }
    return nearest;
}

Engine::Transform* CrosshairsMonitor::FindTarget()
{
    const Controller::Camera::CameraController* camera = m_camera.Get();
    if (!camera || !Character()) {
        return nullptr;
    }
    const Engine::Vec3 origin = camera->GetLookPosition();
    const Engine::Vec3 direction = Engine::Math::Normalized(camera->GetLookDirection());
    const float distance = camera->LookDistance();
    // The line of sight nearly always ends within a few metres (a wall, a teammate): a short ray
    // answers then, walking far less of the broadphase. Its nearest hit is the whole ray's nearest
    // unless its buffer filled; with nothing but the player's own colliders in it, the whole
    // length is cast.
    bool complete = false;
    const Engine::RaycastHit* nearest = nullptr;
    // With a look distance of 100 the first ray covers 8 and the second all 100; at 8 or less only
    // the full ray is cast.
    if (distance > NearSightDistance) {
        nearest = NearestHit(origin, direction, NearSightDistance, complete);
        if (!complete) {
            nearest = nullptr;
        }
    }
    if (!nearest) {
        nearest = NearestHit(origin, direction, distance, complete);
    }
    // Only the nearest foreign hit is judged. If it fails IsTarget, nothing behind it is tried.
    return nearest && IsTarget(*nearest) ? nearest->transform : nullptr;
}

void CrosshairsMonitor::OnUpdate()
{
    Engine::Transform* target = FindTarget();
    m_target = target;
    if (m_Crosshair) {
        m_Crosshair->SetColor(target ? m_TargetColor : m_DefaultColor);
    }
    // m_autoShooting is a raw pointer that cannot tell when its owner is gone, so Character() is
    // checked before it is used. With the setting off, null is passed on each update, so switching
    // it off while aiming drops the target at the next one.
    if (m_autoShooting && Character()) {
        m_autoShooting->SetTarget(Game::SaveManager::IsAutoshootingSaved() ? target : nullptr);
    }
}

void CrosshairsMonitor::OnDisable()
{
    m_target.Reset();
    if (m_autoShooting && Character()) {
        m_autoShooting->SetTarget(nullptr);
    }
}

} // namespace Hud
