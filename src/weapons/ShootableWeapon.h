#pragma once
// ShootableWeapon: the action item of a hitscan firearm. One trigger pull (Use) costs a round
// and casts the model's FireCount rays from the holder's look source, each deviated by the
// spread; every collider along a ray, nearest first and at most MaxHitscanCollisionCount of
// them, is processed: a health takes the model's damage through the holder's damage processor.
// The holder's own colliders are skipped (its look position sits inside its body). Every
// scenery hit along a ray (a collider on the default layer, no part of a character) gets a
// bullet hole; characters and other layers never do.
//
// The loaded rounds live on the inventory stack (Item::Charged), so the clip survives putting
// the weapon away; an empty or never-used stack is drawn with a full clip. An empty trigger
// pull asks the Reload ability to reload ("OnItemTryReload"), unless the model's ammunition is
// used up. Reloads: TryReload starts one (the Reload ability waits for its end), Reload adds
// the pending rounds, OnItemReloadComplete ends it.
//
// No allocation per shot: the hits go into a fixed buffer and are walked by in-place selection.
// Equip starts from a weapon never fired (not firing or reloading, no pending shot end, the
// magazine on the weapon), so a clone the item handler parked and equips again behaves as new.
#include "src/weapons/IReloadable.h"
#include "src/weapons/UsableItem.h"
#include "src/core/Scheduler.h"

#include "engine/core/Handle.h"
#include "engine/audio/AudioClipSet.h"
#include "engine/core/Reflected.h"
#include "engine/data/Template.h"
#include "engine/physics/PhysicsTypes.h"

#include <array>

namespace Controller::Character {
class CharacterDamageProcessor;
class AnimatorMonitor;
}

namespace Controller::Items::Weapons {

class ShootableWeaponModel;

// Authored transforms of the weapon's model and the effects of a shot. Both effects come from
// the object pool and go back to it on their own LifetimeObject.
struct ShootableWeaponProperties : Engine::Reflected {
    Engine::Ref<Engine::Transform> m_ReloadableClip;        // the magazine (may be absent)
    Engine::Ref<Engine::Transform> m_MuzzleFlashLocation;   // the muzzle
    Engine::TemplateRef m_MuzzleFlash;   // shown at the muzzle once a pull
    Engine::TemplateRef m_BulletHole;    // left where a ray first meets scenery
    // Played by the AudioSource on the muzzle object (none there: silent).
    Engine::AudioClipSetSerializable m_FireSound;
    Engine::AudioClipSetSerializable m_DryFireSound;   // a pull on an empty clip
    Engine::AudioClipSetSerializable m_ReloadSound;    // each reload that starts
};

class Weapon : public UsableItem {};

class ShootableWeapon : public Weapon, public IReloadable {
public:
    static constexpr int MaxHitscanCollisionCount = 10;

    ShootableWeapon() { m_clipEvents.Reserve(2); }

    ShootableWeaponProperties m_Properties;

    int ClipRemaining() const { return m_clipRemaining; }
    bool IsFiring() const { return m_isFiring; }
    bool IsReloading() const { return m_isReloading; }
    const ShootableWeaponModel* ShootableModel() const { return m_model; }

    // UsableItem
    bool IsInUse() const override { return m_isFiring; }
    void Use() override;
    void StopUse() override;
    bool CanUse() const override;
    bool CanStopUse() const override { return !m_isFiring; }
    void OnAnimatorItemUseComplete() override { StopUse(); }
    void Equip(Character::BaseCharacter& character, std::shared_ptr<Item> item, const ItemModel* model) override;
    void Unequip() override;
    bool TryGetUnloadedCount(int& unloadedCount) const override;

    // IReloadable
    Engine::SceneObject* SceneObject() override { return &GetSceneObject(); }
    bool TryReload(bool immediate) override;
    bool CanReloadItem() const override;
    void Reload() override;
    void OnItemReloadComplete(bool success) override;
    float ReloadDuration() const override;

    // Raises "OnItemTryReload" (this weapon, immediate) on the holder.
    void RequestReload(bool immediate);
    // detach: the magazine goes to the free hand's slot; attach: back onto the weapon.
    void DetachAttachClip(bool detach);
    void OnAnimatorItemReloadDetachClip() { DetachAttachClip(true); }
    void OnAnimatorItemReloadAttachClip() { DetachAttachClip(false); }

    void OnDestroy() override;

private:
    void Fire();
    void Hitscan();
    void ShowMuzzleFlash() const;
    void PlayAtMuzzle(const Engine::IAudioClipSet& sounds) const;
    void LeaveBulletHole(const Engine::RaycastHit& hit) const;
    Engine::Vec3 FireDirection(const Engine::Vec3& axis) const;
    // The holder's animator monitor when this weapon's model names a valid item slot, else null.
    Character::AnimatorMonitor* SlotMonitor() const;
    void SetSlotState(int state, int substate);
    void OnShotFinished();
    void OnResetFire();
    void SetHandsIK(bool enabled) const;
    void CancelReset();
    // The state of a weapon never fired, taken on each equip (a reused clone keeps its fields).
    void ResetShotState();
    int ReserveCount() const;

    const ShootableWeaponModel* m_model = nullptr;
    Engine::Ref<Character::CharacterDamageProcessor> m_damageProcessor;
    int m_clipRemaining = 0;
    int m_reloadAmount = 0;
    bool m_isFiring = false;
    bool m_isReloading = false;
    double m_lastFireTime = 0.0;
    Corekit::ScheduledEvent m_resetEvent;
    Corekit::ScheduledEvent m_shotFinishedEvent;
    std::array<Engine::RaycastHit, MaxHitscanCollisionCount> m_hits{};
    Corekit::Subscriptions m_clipEvents;
};

} // namespace Controller::Items::Weapons
