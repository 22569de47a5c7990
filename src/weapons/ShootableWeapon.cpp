/*
 * Fires hitscan shots from a clip and refills that clip from the holder's inventory. A shot runs
 * in steps: Use() fires and sets m_isFiring, StopUse() schedules its end, and OnShotFinished()
 * clears the flag a frame later, so CanUse() refuses a second shot until the first was released.
 * Reloads are asked for through an event on the holder; the listener calls TryReload(), which
 * fixes the amount, and OnItemReloadComplete(), which moves the rounds. m_clipRemaining is the
 * working count, copied to the inventory item after each shot and reload. Equip() resets this
 * state first, because the same weapon object may be handed out again.
 */
#include "src/weapons/ShootableWeapon.h"

#include "src/character/BaseCharacter.h"
#include "src/character/DamageData.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/animator/AnimatorParameters.h"
#include "src/character/input/ILookSource.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"
#include "src/core/LayerManager.h"
#include "src/core/ObjectPool.h"
#include "src/core/QuickSelect.h"
#include "src/core/Random.h"
#include "src/core/RaycastHitComparer.h"
#include "src/items/Inventory.h"
#include "src/items/Item.h"
#include "src/weapons/CharacterIK.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/ShootableWeaponModel.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"

#include <algorithm>
#include <cmath>

namespace Controller::Items::Weapons {

using Character::AnimatorStates;
using Character::BaseCharacter;

namespace {

// The health a hit collider belongs to: on its body's object, else on its own.
Character::Health* HealthOf(const Engine::RaycastHit& hit)
{
    if (hit.body) {
        return hit.body->GetSceneObject().GetComponent<Character::Health>();
    }
    return hit.collider ? hit.collider->GetSceneObject().GetComponent<Character::Health>() : nullptr;
}

// Scenery takes bullet holes: a collider on the default layer that is no part of a character.
bool IsScenery(const Engine::RaycastHit& hit)
{
    return hit.sceneObject && hit.sceneObject->GetLayer() == Utils::LayerManager::DefaultLayer &&
           !hit.sceneObject->GetComponentInParent<BaseCharacter>();
}

} // namespace

// Collects one message per bad field instead of stopping at the first. A fire count of 0, for one,
// would spend a round without casting a ray.
void ShootableWeaponModel::Validate(std::vector<std::string>& problems) const
{
    if (m_FireCount < 1) {
        problems.push_back("/m_FireCount: " + std::to_string(m_FireCount) + " rays per shot; at least 1 is needed");
    }
    if (m_ClipSize < 1) {
        problems.push_back("/m_ClipSize: " + std::to_string(m_ClipSize) + " rounds per clip; at least 1 is needed");
    }
    // Written as a negation so that NaN is refused too.
    if (!(m_FireRate > 0.0f)) {
        problems.push_back("/m_FireRate: the interval between shots must be more than 0 seconds");
    }
}

void ShootableWeapon::Equip(BaseCharacter& character, std::shared_ptr<Item> item, const ItemModel* model)
{
    // Must come before the clip is set: Reload() adds to m_clipRemaining, which has to start from
    // 0.
    ResetShotState();
    Weapon::Equip(character, std::move(item), model);
    m_model = dynamic_cast<const ShootableWeaponModel*>(model);
    m_damageProcessor = character.GetSceneObject().GetComponent<Character::CharacterDamageProcessor>();
    const std::shared_ptr<Item>& stack = InventoryItem();
    // An item that already carries rounds keeps them, say 7 of 30. With none charged, the amount
    // is set to the clip size and Reload() takes the clip from 0 to 30 at once, without animation.
    if (stack && stack->Charged() >= 1) {
        m_clipRemaining = stack->Charged();
    } else {
        m_reloadAmount = m_model ? m_model->ClipSize() : 0;
        Reload();
    }
    RefreshActionItem();
    // Cleared first so that an equip without an unequip in between does not subscribe twice.
    m_clipEvents.Clear();
    m_clipEvents.Add(character.GetSceneObject(), AnimatorEvents::OnAnimatorItemReloadDetachClip,
                     Corekit::Bind<&ShootableWeapon::OnAnimatorItemReloadDetachClip>(this));
    m_clipEvents.Add(character.GetSceneObject(), AnimatorEvents::OnAnimatorItemReloadAttachClip,
                     Corekit::Bind<&ShootableWeapon::OnAnimatorItemReloadAttachClip>(this));
}

void ShootableWeapon::Unequip()
{
    Weapon::Unequip();
    CancelReset();
    m_isReloading = false;
    // The clip may hang on the holder's other hand in mid-reload; putting it back needs no holder,
    // so it works after Weapon::Unequip().
    if (m_Properties.m_ReloadableClip.Get()) {
        DetachAttachClip(false);
    }
    m_clipEvents.Clear();
}

void ShootableWeapon::ResetShotState()
{
    // A parked clone comes back as a new one would: nothing from its last holder may fire.
    CancelReset();
    if (m_shotFinishedEvent.IsPending()) {
        Corekit::Scheduler::Cancel(m_shotFinishedEvent);
    }
    m_shotFinishedEvent = {};
    m_isFiring = false;
    m_isReloading = false;
    m_reloadAmount = 0;
    m_clipRemaining = 0;
    m_lastFireTime = 0.0;
    if (m_Properties.m_ReloadableClip.Get()) {
        DetachAttachClip(false);
    }
}

void ShootableWeapon::OnDestroy()
{
    CancelReset();
    m_clipEvents.Clear();
    Weapon::OnDestroy();
}

bool ShootableWeapon::CanUse() const
{
    if (m_isFiring || m_isReloading || !m_model || !IsEquipped()) {
        return false;
    }
    // With an interval of 0.1 and a last shot at 5.0, the next is allowed from 5.1. A dry fire
    // sets the time as well, so an empty weapon clicks at the same rate.
    return Engine::Time::Now() - m_lastFireTime >= m_model->FireRate();
}

void ShootableWeapon::Use()
{
    Weapon::Use();
    // A reset left from the previous shot would switch off the hands' IK and end the use state
    // during this one.
    CancelReset();
    Fire();
}

void ShootableWeapon::Fire()
{
    if (!m_model) {
        return;
    }
    if (m_clipRemaining > 0) {
        m_isFiring = true;
        m_lastFireTime = Engine::Time::Now();
        --m_clipRemaining;
        if (const std::shared_ptr<Item>& stack = InventoryItem()) {
            stack->ChangeCharged(m_clipRemaining);
        }
        RefreshActionItem();
        SetHandsIK(true);
        SetSlotState(AnimatorStates::UseState, 1);
        // One round is spent however many rays leave: a fire count of 8 takes the clip from 5 to 4
        // and casts eight.
        for (int i = 0; i < m_model->FireCount(); ++i) {
            Hitscan();
        }
        ShowMuzzleFlash();
        PlayAtMuzzle(m_Properties.m_FireSound);
        return;
    }
    if (m_isReloading) {
        return;
    }
    const ItemModel* ammo = m_model->ConsumableModel();
    const Inventory* inventory = InventoryItem() ? InventoryItem()->Inventory() : nullptr;
    // Without a consumable model the reserve has no end, so a reload is asked for at once; with
    // one, only if the inventory still holds some.
    if (!ammo || (inventory && inventory->GetItemModelCount(ammo) > 0)) {
        RequestReload(false);
    }
    PlayAtMuzzle(m_Properties.m_DryFireSound);
    m_lastFireTime = Engine::Time::Now();
}

Engine::Vec3 ShootableWeapon::FireDirection(const Engine::Vec3& axis) const
{
    if (m_model->Spread() <= 0.0f) {
        return axis;
    }
    const BaseCharacter* holder = Character();
    const Character::CharacterLocomotion* locomotion = holder ? holder->Locomotion() : nullptr;
    const Engine::Vec3 up = locomotion ? locomotion->GetTransform().Up() : Engine::Math::Up;
    // A random turn about the aim axis picks the side, a random length how far off. A spread of
    // 3.6 gives lengths up to 0.01, so a level shot drifts at most about 1 unit over 100. The sum
    // is not of unit length; Hitscan() normalises it.
    const float angle = static_cast<float>(Corekit::Random::RangeInt(0, 360));
    const Engine::Vec3 side = Engine::Math::AngleAxis(angle, axis) * up;
    const float length = Corekit::Random::RangeFloat(0.0f, m_model->Spread() / 360.0f);
    return axis + side * length;
}

void ShootableWeapon::Hitscan()
{
    BaseCharacter* holder = Character();
    Character::CharacterLocomotion* locomotion = holder ? holder->Locomotion() : nullptr;
    const Character::ILookSource* look = locomotion ? locomotion->LookSource() : nullptr;
    if (!look) {
        return;
    }
    const Engine::Vec3 origin = look->GetLookPosition();
    const Engine::Vec3 direction = Engine::Math::Normalized(FireDirection(look->GetLookDirection()));
    const int count = Engine::Physics::RaycastNonAlloc(origin, direction, m_hits, look->LookDistance(),
                                                       Engine::LayerMask::All, Engine::QueryTriggers::Ignore);
    const Engine::Transform& holderTransform = holder->GetTransform();
    for (int k = 0; k < count; ++k) {
        const Engine::RaycastHit* hit = Utils::QuickSelect::SmallestK(m_hits, count, k, Utils::RaycastHitComparer{});
        if (!hit || !hit->collider) {
            continue;
        }
        // The shooter's own colliders never take its own shots.
        const Engine::Transform& hitTransform = hit->collider->GetTransform();
        if (&hitTransform == &holderTransform || hitTransform.IsChildOf(holderTransform)) {
            continue;
        }
        Character::Health* health = HealthOf(*hit);
        if (!health) {
            if (IsScenery(*hit)) {
                LeaveBulletHole(*hit);
            }
            continue;
        }
        Character::DamageData damage;
        damage.SetDamage(m_model->DamageAmount(), locomotion->Position(), direction, &holder->GetSceneObject(), this,
                         Engine::Ref<Engine::Collider>(hit->collider), health);
        damage.HitPoint = hit->point;
        if (Character::CharacterDamageProcessor* processor = m_damageProcessor.Get()) {
            processor->ProcessInitiatingDamage(damage);
        }
        health->ApplyDamage(damage);
        // A kill may have ended the round and put this weapon away.
        if (!IsEquipped()) {
            return;
        }
    }
}

void ShootableWeapon::ShowMuzzleFlash() const
{
    Engine::Transform* muzzle = m_Properties.m_MuzzleFlashLocation.Get();
    if (!muzzle || !m_Properties.m_MuzzleFlash.Get()) {
        return;
    }
    // Not parented to the muzzle: a weapon put away would destroy a flash the pool still counts
    // as handed out. It lasts three frames, too short to be seen left behind.
    Engine::SceneObject* flash = Corekit::ObjectPool::Get(m_Properties.m_MuzzleFlash, muzzle->GetPosition(), muzzle->GetRotation());
    // Drawn by the camera that draws the weapon (the overlay one in first person).
    if (flash) {
        flash->SetLayerRecursively(muzzle->GetSceneObject().GetLayer());
    }
}

void ShootableWeapon::PlayAtMuzzle(const Engine::IAudioClipSet& sounds) const
{
    Engine::Transform* muzzle = m_Properties.m_MuzzleFlashLocation.Get();
    Engine::AudioSource* source = muzzle ? muzzle->GetSceneObject().GetComponent<Engine::AudioSource>() : nullptr;
    if (source) {
        Engine::PlayClipSet(*source, sounds);
    }
}

void ShootableWeapon::LeaveBulletHole(const Engine::RaycastHit& hit) const
{
    if (!m_Properties.m_BulletHole.Get()) {
        return;
    }
    // Lifted off the surface against depth fighting; the quad faces -z, so -z looks out of it.
    constexpr float Lift = 0.005f;
    // LookRotation() needs an up that is not parallel to its direction, so floors and ceilings,
    // whose normal has y near 1 or -1, take Forward instead.
    const Engine::Vec3 up = std::abs(hit.normal.y) > 0.99f ? Engine::Math::Forward : Engine::Math::Up;
    Corekit::ObjectPool::Get(m_Properties.m_BulletHole, hit.point + hit.normal * Lift, Engine::Math::LookRotation(-hit.normal, up));
}

void ShootableWeapon::StopUse()
{
    Weapon::StopUse();
    // A dry click never sets m_isFiring, so it has no shot to end and no reset to plan.
    if (!m_isFiring) {
        return;
    }
    if (Character::AnimatorMonitor* monitor = SlotMonitor()) {
        monitor->SetSlotItemSubstateParameter(m_model->SlotId(), 0);
    }
    // Both callbacks hold a handle rather than this, and do nothing if the weapon is destroyed
    // before they run. The frame skip ends the shot; the separate reset delay lets quick shots
    // keep the firing pose, since each Use() cancels it.
    const Engine::Ref<ShootableWeapon> self(this);
    m_shotFinishedEvent = Corekit::Scheduler::SkipFrame([self] {
        if (ShootableWeapon* weapon = self.Get()) {
            weapon->OnShotFinished();
        }
    });
    CancelReset();
    m_resetEvent = Corekit::Scheduler::Schedule(m_model ? m_model->ResetFireDelay() : 0.0f, [self] {
        if (ShootableWeapon* weapon = self.Get()) {
            weapon->OnResetFire();
        }
    });
}

void ShootableWeapon::OnShotFinished()
{
    m_shotFinishedEvent = {};
    m_isFiring = false;
    // An emptied clip reloads by itself. Unequip() leaves this event pending, so the weapon may
    // have been put away by now.
    if (m_clipRemaining <= 0 && IsEquipped()) {
        RequestReload(false);
    }
}

void ShootableWeapon::OnResetFire()
{
    m_resetEvent = {};
    SetHandsIK(false);
    // A reload begun during the delay owns the slot's state by now; only the hands are released.
    if (!m_isReloading) {
        SetSlotState(AnimatorStates::DefaultState, 0);
    }
}

void ShootableWeapon::SetHandsIK(bool enabled) const
{
    const BaseCharacter* holder = Character();
    if (CharacterIK* ik = holder ? holder->CharacterIK() : nullptr) {
        ik->SetHandsIKEnabled(enabled);
    }
}

void ShootableWeapon::CancelReset()
{
    if (m_resetEvent.IsPending()) {
        Corekit::Scheduler::Cancel(m_resetEvent);
    }
    m_resetEvent = {};
}

Character::AnimatorMonitor* ShootableWeapon::SlotMonitor() const
{
    BaseCharacter* holder = Character();
    Character::AnimatorMonitor* monitor = holder ? holder->Monitor() : nullptr;
    // No model gives slot -1 and so null: a monitor returned here means m_model is set, which
    // StopUse() and SetSlotState() rely on.
    const int slot = m_model ? m_model->SlotId() : -1;
    return slot >= 0 && slot < Character::AnimatorMonitor::SlotCount ? monitor : nullptr;
}

void ShootableWeapon::SetSlotState(int state, int substate)
{
    Character::AnimatorMonitor* monitor = SlotMonitor();
    if (!monitor) {
        return;
    }
    const int slot = m_model->SlotId();
    monitor->SetSlotItemStateParameter(slot, state);
    // A substate of -1 leaves the current one alone, as the changes into and out of the reload
    // state do.
    if (substate >= 0) {
        monitor->SetSlotItemSubstateParameter(slot, substate);
    }
}

int ShootableWeapon::ReserveCount() const
{
    const ItemModel* ammo = m_model ? m_model->ConsumableModel() : nullptr;
    if (!ammo) {
        // Without a consumable model the reserve is just what the clip lacks: 12 of 30 gives 18,
        // so a reload fills it, and a full clip gives 0.
        return m_model ? m_model->ClipSize() - m_clipRemaining : 0;
    }
    const Inventory* inventory = InventoryItem() ? InventoryItem()->Inventory() : nullptr;
    return inventory ? inventory->GetItemModelCount(ammo) : 0;
}

bool ShootableWeapon::TryGetUnloadedCount(int& unloadedCount) const
{
    const ItemModel* ammo = m_model ? m_model->ConsumableModel() : nullptr;
    unloadedCount = ammo ? ReserveCount() : (m_model ? m_model->ClipSize() : 0);
    return true;
}

bool ShootableWeapon::CanReloadItem() const
{
    if (m_isFiring || m_isReloading || !m_model) {
        return false;
    }
    // The reserve is not looked at here; a weapon with none passes this check and is turned down
    // by TryReload().
    return m_clipRemaining < m_model->ClipSize();
}

bool ShootableWeapon::TryReload(bool immediate)
{
    if (m_isReloading || !m_model) {
        return false;
    }
    const int available = ReserveCount();
    if (available <= 0) {
        return false;
    }
    // Types other than Full load one round per reload. Full takes what fits and exists: 12 of 30
    // with 10 in reserve gives 10, for a clip of 22.
    int amount = 1;
    if (m_model->ReloadType() == ReloadClipType::Full) {
        amount = std::min(m_model->ClipSize() - m_clipRemaining, available);
        if (amount <= 0) {
            return false;
        }
    }
    m_reloadAmount = amount;
    if (immediate) {
        Reload();
    } else {
        // Nothing is moved yet: the rounds leave the inventory in OnItemReloadComplete(), so a
        // reload that fails costs none.
        m_isReloading = true;
        PlayAtMuzzle(m_Properties.m_ReloadSound);
        SetSlotState(AnimatorStates::ReloadState, -1);
    }
    return true;
}

// Works from m_reloadAmount, which TryReload() or Equip() must have set. The clip is raised first,
// so the item gets the new count.
void ShootableWeapon::Reload()
{
    m_clipRemaining += m_reloadAmount;
    const std::shared_ptr<Item>& stack = InventoryItem();
    if (const ItemModel* ammo = m_model ? m_model->ConsumableModel() : nullptr) {
        if (Inventory* inventory = stack ? stack->Inventory() : nullptr) {
            inventory->TryRemoveItemModelAmount(ammo, m_reloadAmount);
        }
    }
    if (stack) {
        stack->ChangeCharged(m_clipRemaining);
    }
    RefreshActionItem();
}

void ShootableWeapon::OnItemReloadComplete(bool success)
{
    // The Reload ability also calls this with false for items whose TryReload() failed; those not
    // reloading keep their slot state.
    if (!m_isReloading) {
        return;
    }
    if (success) {
        Reload();
    }
    // A failed reload cuts the reload sound here.
    SetSlotState(AnimatorStates::DefaultState, -1);
    m_isReloading = false;
}

float ShootableWeapon::ReloadDuration() const { return m_model ? m_model->ReloadDuration() : 0.0f; }

void ShootableWeapon::RequestReload(bool immediate)
{
    // Goes through the holder so that its Reload ability runs the reload; the cast gives the
    // argument the type that listener takes. Without a holder nothing happens.
    if (BaseCharacter* holder = Character()) {
        Corekit::EventHandler::Execute(holder->GetSceneObject(), ItemEvents::OnItemTryReload,
                                       static_cast<IReloadable*>(this), immediate);
    }
}

void ShootableWeapon::DetachAttachClip(bool detach)
{
    Engine::Transform* clip = m_Properties.m_ReloadableClip.Get();
    if (!clip) {
        return;
    }
    if (!detach) {
        clip->SetParent(&GetTransform(), false);
        clip->SetLocalPosition(Engine::Vec3(0.0f));
        clip->SetLocalRotation(Engine::Math::Identity);
        return;
    }
    const BaseCharacter* holder = Character();
    const CharacterItemHandler* handler = holder ? holder->ItemHandler() : nullptr;
    // The other hand carries the clip: slot 0 uses slot 1, any other slot uses 0. If the handler
    // has no parent for it, the clip stays where it is.
    const int otherSlot = m_model && m_model->SlotId() == 0 ? 1 : 0;
    if (Engine::Transform* parent = handler ? handler->GetClipReloadParent(otherSlot) : nullptr) {
        clip->SetParent(parent, true);
    }
}

} // namespace Controller::Items::Weapons
