/*
 * Turns ability starts and stops into calls on the items a character's item handler holds. Use
 * fills m_usableItems in its start check and works on that list afterwards, while AutoShooting
 * only keeps asking Use to start. Reload gathers its items in m_items, starts each item's own
 * reload and waits for an animator event or a timer; both lead to OnItemReloadComplete(), which
 * finishes the items and starts again for those that still need rounds. Items are kept by handle
 * and looked up anew at each step, since one can be put away or destroyed in between.
 */
#include "src/weapons/ItemAbilities.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"
#include "src/items/Inventory.h"
#include "src/items/Item.h"
#include "src/items/ItemModel.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/IReloadable.h"
#include "src/weapons/UsableItem.h"

#include "engine/core/SceneObject.h"

#include <algorithm>

namespace Controller::Character::Abilities {

namespace {

Items::CharacterItemHandler* HandlerOf(const BaseCharacter* character)
{
    return character ? character->ItemHandler() : nullptr;
}

} // namespace

// --- EquipUnequip -------------------------------------------------------------------------------

bool EquipUnequip::StartEquipUnequip(int index)
{
    // Equips at once, whether or not the ability can then start; the result tells only about the
    // start. The index is stored for OnAbilityStarted(), which uses it when no input name picked
    // the stack.
    m_equipIndex = index;
    Equip(index);
    return StartAbility();
}

void EquipUnequip::OnAbilityStarted()
{
    if (InputIndex() != -1) {
        m_equipIndex = InputIndex();
    }
    Equip(m_equipIndex);
}

void EquipUnequip::Equip(int index)
{
    BaseCharacter* character = Character();
    Items::CharacterItemHandler* handler = HandlerOf(character);
    const Items::Inventory* inventory = CharacterObject() ? CharacterObject()->GetComponent<Items::Inventory>() : nullptr;
    // With three stacks 0 to 2 are valid; -1 or 3 equips nothing.
    if (!handler || !inventory || index < 0 || index >= static_cast<int>(inventory->Items().size())) {
        return;
    }
    const std::shared_ptr<Items::Item>& stack = inventory->Items()[static_cast<std::size_t>(index)];
    if (stack && stack->Model()) {
        handler->EquipItem(stack, stack->Model()->SlotId());
    }
}

// --- Use ------------------------------------------------------------------------------------------

bool Use::CanStartAbility()
{
    if (!Ability::CanStartAbility()) {
        return false;
    }
    if (m_RequireGrounded && (!Locomotion() || !Locomotion()->IsGrounded())) {
        return false;
    }
    const Items::CharacterItemHandler* handler = HandlerOf(Character());
    if (!handler) {
        return false;
    }
    bool canUse = false;
    for (const auto& [slot, held] : handler->Items()) {
        auto* usable = dynamic_cast<Items::UsableItem*>(held.actionItem.Get());
        if (!usable) {
            continue;
        }
        // The check has a side effect: an item still in use from the last shot is released here,
        // so a held trigger can fire again. If several held items are usable, the last one visited
        // takes entry 0.
        if (usable->IsInUse() && usable->CanStopUse()) {
            usable->StopUse();
        }
        if (usable->CanUse()) {
            m_usableItems[0] = usable;
            canUse = true;
        }
    }
    return canUse;
}

Items::UsableItem* Use::HeldUsable(const Engine::Ref<Items::UsableItem>& entry)
{
    Items::UsableItem* item = entry.Get();
    return item && item->IsEquipped() ? item : nullptr;
}

void Use::TryItemUse()
{
    for (const Engine::Ref<Items::UsableItem>& entry : m_usableItems) {
        // CanUse() is asked again because LateUpdate() repeats this long after the start check; a
        // weapon between shots is passed over.
        if (Items::UsableItem* item = HeldUsable(entry); item && item->CanUse()) {
            item->Use();
        }
    }
}

void Use::OnAbilityStopped()
{
    for (const Engine::Ref<Items::UsableItem>& entry : m_usableItems) {
        if (Items::UsableItem* item = HeldUsable(entry)) {
            item->StopUse();
        }
    }
}

void Use::LateUpdate()
{
    if (InputIndex() != -1) {
        TryItemUse();
    }
}

bool Use::CanStopAbility()
{
    for (const Engine::Ref<Items::UsableItem>& entry : m_usableItems) {
        if (const Items::UsableItem* item = HeldUsable(entry); item && item->IsInUse()) {
            return false;
        }
    }
    return true;
}

// Looks at everything the handler holds, unlike CanStopAbility(), which asks only about the items
// Use has kept.
bool Use::CanStopUse() const
{
    const Items::CharacterItemHandler* handler = HandlerOf(Character());
    if (!handler) {
        return true;
    }
    for (const auto& [slot, held] : handler->Items()) {
        const auto* usable = dynamic_cast<const Items::UsableItem*>(held.actionItem.Get());
        if (usable && usable->IsInUse() && !usable->CanStopUse()) {
            return false;
        }
    }
    return true;
}

// --- AutoShooting ---------------------------------------------------------------------------------

void AutoShooting::OnAwake() { m_use = Abilities() ? Abilities()->GetAbility<Use>() : nullptr; }

void AutoShooting::Update()
{
    // Asking every frame does not fire every frame: Use's start check passes only when an item's
    // CanUse() does, which for a ShootableWeapon includes its fire interval.
    if (m_use && Abilities()) {
        Abilities()->TryStartAbility(m_use, false);
    }
}

// --- Reload ---------------------------------------------------------------------------------------

Items::IReloadable* Reload::Entry::Get() const
{
    // A weapon put away (parked by the item handler) is out of the reload as a destroyed one.
    const auto* action = dynamic_cast<const Items::ActionItem*>(component.Get());
    if (action && !action->IsEquipped()) {
        return nullptr;
    }
    // IReloadable is no Component, so the handle keeps the component and the cast finds the
    // interface; a destroyed component gives null.
    return dynamic_cast<Items::IReloadable*>(component.Get());
}

bool Reload::Contains(const Items::IReloadable* reloadable) const
{
    // Never pass null: a dead entry also yields null and would match.
    return std::any_of(m_items.begin(), m_items.end(), [reloadable](const Entry& e) { return e.Get() == reloadable; });
}

void Reload::Remove(const Items::IReloadable* reloadable)
{
    std::erase_if(m_items, [reloadable](const Entry& e) { return e.Get() == reloadable; });
}

void Reload::CollectReloadableItems()
{
    m_items.clear();
    const Items::CharacterItemHandler* handler = HandlerOf(Character());
    if (!handler) {
        return;
    }
    for (const auto& [slot, held] : handler->Items()) {
        Engine::Component* action = held.actionItem.Get();
        auto* reloadable = dynamic_cast<Items::IReloadable*>(action);
        if (reloadable && reloadable->CanReloadItem()) {
            m_items.push_back({Engine::Ref<Engine::Component>(action)});
        }
    }
}

bool Reload::CanStartAbility()
{
    if (!Ability::CanStartAbility()) {
        return false;
    }
    CollectReloadableItems();
    return !m_items.empty();
}

bool Reload::CanStopAbility()
{
    // Items put away or destroyed no longer hold the ability open; once no live one is left, the
    // dead entries are dropped.
    for (const Entry& e : m_items) {
        if (e.Get()) {
            return false;
        }
    }
    m_items.clear();
    return true;
}

void Reload::OnAbilityStarted()
{
    if (Engine::SceneObject* character = CharacterObject()) {
        m_reloadComplete.Add(*character, AnimatorEvents::OnAnimatorItemReloadComplete,
                             Corekit::Bind<&Reload::OnAnimatorItemReloadComplete>(this));
    }
    float duration = 0.0f;
    // The index stays put after an erase, because the next entry slides into its place. The timer
    // takes the longest duration: items of 1.5 and 2.2 seconds both finish at 2.2.
    for (std::size_t i = 0; i < m_items.size();) {
        Items::IReloadable* item = m_items[i].Get();
        if (item && item->TryReload(false)) {
            duration = std::max(duration, item->ReloadDuration());
            ++i;
            continue;
        }
        if (item) {
            item->OnItemReloadComplete(false);
        }
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!m_WaitForAnimationEvent && !m_items.empty()) {
        const Engine::Ref<CharacterAbilities> owner(Abilities());
        m_timer = Corekit::Scheduler::Schedule(duration, [owner, this] {
            if (owner.Get()) {
                // Cleared before the completion, which may start the next reload and store a new
                // timer here.
                m_timer = {};
                OnItemReloadComplete(true);
            }
        });
    }
}

void Reload::CancelTimer()
{
    if (m_timer.IsPending()) {
        Corekit::Scheduler::Cancel(m_timer);
    }
    m_timer = {};
}

// Whichever of the event and the timer ends the reload first, the other is dropped here and cannot
// complete it twice.
void Reload::OnAbilityStopped()
{
    m_reloadComplete.Clear();
    CancelTimer();
}

void Reload::OnAwake()
{
    // A character's first reload comes in the middle of a round: its lists are made here.
    m_reloadComplete.Reserve(1);
    m_items.reserve(ReloadRoom);
    m_again.reserve(ReloadRoom);
    if (Engine::SceneObject* character = CharacterObject()) {
        m_tryReload.Add(*character, ItemEvents::OnItemTryReload, Corekit::Bind<&Reload::OnItemTryReload>(this));
    }
}

void Reload::OnDestroy()
{
    m_tryReload.Clear();
    m_reloadComplete.Clear();
    CancelTimer();
}

void Reload::OnItemReloadComplete(bool success)
{
    std::vector<Entry>& again = m_again;
    again.clear();
    // An item goes into the scratch list only after a success that left room in it. A weapon
    // loading single rounds at 5 of 8 thus runs three reloads, to 6, 7 and 8.
    for (const Entry& e : m_items) {
        if (Items::IReloadable* item = e.Get()) {
            item->OnItemReloadComplete(success);
            if (success && item->CanReloadItem()) {
                again.push_back(e);
            }
        }
    }
    // Emptied before the stop so that CanStopAbility() finds no item holding the ability open.
    m_items.clear();
    StopAbility();
    m_items.swap(again);   // both lists keep their capacity
    if (!m_items.empty()) {
        StartAbility();
    }
}

void Reload::OnItemTryReload(Items::IReloadable* reloadable, bool immediate)
{
    if (!reloadable) {
        return;
    }
    if (immediate) {
        Remove(reloadable);
        reloadable->TryReload(true);
        return;
    }
    if (Contains(reloadable)) {
        return;
    }
    // A different item replaces the running reload: the earlier items end without rounds, and
    // m_items comes back empty for the new entry.
    OnItemReloadComplete(false);
    StopAbility();
    if (auto* component = dynamic_cast<Engine::Component*>(reloadable)) {
        m_items.push_back({Engine::Ref<Engine::Component>(component)});
    }
    StartAbility();
}

} // namespace Controller::Character::Abilities
