#pragma once
// The abilities through which a character handles what it holds:
//
//   EquipUnequip   equips an inventory stack by index (the weapon selection, an input name per
//                  stack: the i-th input name equips the i-th stack)
//   Use            uses the held usable item (a trigger pull) and repeats while its input holds
//   AutoShooting   while a target is set (the crosshair), asks Use to start every frame
//   Reload         reloads the held firearms; one animated reload ends on the character's
//                  "OnAnimatorItemReloadComplete" event, or, unless m_WaitForAnimationEvent,
//                  after the item's ReloadDuration (until reload clips raise the event)
//
//   {"type": "Use", "m_StartType": "ButtonDownContinuous", "m_StopType": "Automatic", "m_InputNames": ["Fire"]}
#include "src/character/abilities/Ability.h"
#include "src/core/Scheduler.h"
#include "src/core/Subscriptions.h"
#include "src/weapons/UsableItem.h"

#include "engine/core/Handle.h"

#include <array>
#include <vector>

namespace Controller::Items {
class CharacterItemHandler;
class IReloadable;
}

namespace Controller::Character::Abilities {

class EquipUnequip : public Ability {
public:
    // Equips inventory stack `index` into its model's slot, then starts the ability.
    bool StartEquipUnequip(int index);
    void Equip(int index);
    int EquipIndex() const { return m_equipIndex; }

    void OnAbilityStarted() override;
    void OnAbilityStopped() override { m_equipIndex = -1; }

private:
    int m_equipIndex = -1;
};

class Use : public Ability {
public:
    bool m_RequireGrounded = true;

    bool CanReceiveMultipleStarts() const override { return true; }
    bool CanStartAbility() override;
    bool CanStopAbility() override;
    void OnAbilityStarted() override { TryItemUse(); }
    void OnAbilityStopped() override;
    void LateUpdate() override;
    void OnStart() override { m_usableItems = {}; }

    void TryItemUse();
    // False when a held usable item is in use and refuses to stop.
    bool CanStopUse() const;
    // Entry 0: the item found by the last start check.
    Items::UsableItem* UsableItemAt(int index) const { return HeldUsable(m_usableItems[static_cast<std::size_t>(index)]); }

private:
    // The kept item while it is still held (a put-away clone is parked, not destroyed).
    static Items::UsableItem* HeldUsable(const Engine::Ref<Items::UsableItem>& entry);
    std::array<Engine::Ref<Items::UsableItem>, 2> m_usableItems;
};

class AutoShooting : public Ability {
public:
    void SetTarget(Engine::Transform* target) { m_target = target; }
    Engine::Transform* Target() const { return m_target.Get(); }

    bool CanStartAbility() override { return Ability::CanStartAbility() && m_target.Get() != nullptr; }
    bool CanStopAbility() override { return m_target.Get() == nullptr; }
    void Update() override;
    void OnAwake() override;

private:
    Engine::Ref<Engine::Transform> m_target;
    Use* m_use = nullptr;
};

class Reload : public Ability {
public:
    // True: only the animation event ends a reload (clips that raise it).
    bool m_WaitForAnimationEvent = false;

    bool IsConcurrent() const override { return true; }
    bool CanStartAbility() override;
    bool CanStopAbility() override;
    void OnAbilityStarted() override;
    void OnAbilityStopped() override;
    void OnAwake() override;
    void OnDestroy() override;

    bool CanStartReload() const { return true; }
    void OnItemTryReload(Items::IReloadable* reloadable, bool immediate);
    void OnAnimatorItemReloadComplete() { OnItemReloadComplete(true); }
    void OnItemReloadComplete(bool success);
    // The items of the current reload that still exist.
    int ReloadItemCount() const { return static_cast<int>(m_items.size()); }

private:
    // A reload item, kept by handle: it may be destroyed (put away) during the reload.
    struct Entry {
        Engine::Ref<Engine::Component> component;
        Items::IReloadable* Get() const;
    };
    bool Contains(const Items::IReloadable* reloadable) const;
    void Remove(const Items::IReloadable* reloadable);
    void CollectReloadableItems();
    void CancelTimer();

    static constexpr std::size_t ReloadRoom = 2;   // items reloading at once, one per hand
    std::vector<Entry> m_items;
    std::vector<Entry> m_again;   // OnItemReloadComplete's scratch: the items that reload again
    Corekit::ScheduledEvent m_timer;
    Corekit::Subscriptions m_tryReload;
    Corekit::Subscriptions m_reloadComplete;
};

} // namespace Controller::Character::Abilities
