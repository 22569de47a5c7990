#pragma once
// CharacterItemHandler: what the character holds in its two hand slots. Equipping clones the
// item model's perspective item template, hangs the clone on the slot of the current
// perspective (the skin's slots in third person, the first-person arms' in first person) and
// equips the clone's action items; unequipping puts them away and destroys the clone. The
// inventory stack stays in the inventory either way.
//
//   handler->EquipItem(stack, stack->Model()->SlotId());   // puts away whatever is held first
//   handler->UnequipItem(0, false, false);                 // false while the item refuses
//
// Refusals return false and change nothing: an unknown slot ("Not existing slot: <id>", also
// before the first skin brings its slots), an equip within m_EquipDelay of the last one, a model
// that is already held, or a held item that cannot be put away. Every equip and unequip is
// announced as "OnCharacterEquipedUnequipedItem" on the character (the unequip while its slot
// entry still exists). The slot's item id and state animator parameters follow. A new skin's
// ThirdPersonObject bodies are connected to the character's perspective here.
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <map>
#include <memory>

namespace Controller::Character {
class BaseCharacter;
class CharacterSkin;
}

namespace Controller::Items {

class ActionItem;
class FirstPersonObjects;
class Item;
class ItemModel;
class ItemSlot;

class CharacterItemHandler : public Engine::Component {
public:
    static constexpr int SlotCount = 2;

    float m_EquipDelay = 0.35f;   // least time between two successful equips, seconds

    struct HeldItem {
        std::shared_ptr<Item> item;
        Engine::Ref<ActionItem> actionItem;   // the first action item of the clone
    };
    const std::map<int, HeldItem>& Items() const { return m_items; }
    // The first action item held in the slot, or null.
    ActionItem* HeldActionItem(int slotId) const;
    bool IsFirstPerson() const { return m_isFirstPerson; }

    bool EquipItem(const std::shared_ptr<Item>& item, int slotId);
    bool UnequipItem(int slotId, bool force, bool dropItem);
    // True when the slot is free or holds another model (by asset identity).
    bool CanEquipItem(const Item& item, int slotId) const;
    void SetItemInSlot(const std::shared_ptr<Item>& item, ActionItem& actionItem, int slotId, bool updatePosition);
    // The slot's parent for that model in the current perspective, else the slot itself; null
    // for an unknown slot.
    Engine::Transform* GetSpawnParent(int slotId, const ItemModel* itemModel) const;
    // Where a firearm parks a detached magazine: that slot in the current perspective.
    Engine::Transform* GetClipReloadParent(int slotId) const;
    // Dropping items is not part of this game: logs an error.
    void DropItem(int slotId);

    void OnCharacterSkinChanged(Character::CharacterSkin* skin);
    void OnPerspectiveChanged(bool isFirstPerson);

    void OnCreate() override;
    void OnDestroy() override;

private:
    using SlotMap = std::map<int, Engine::Ref<ItemSlot>>;
    const SlotMap& Slots() const { return m_isFirstPerson ? m_firstPersonSlots : m_thirdPersonSlots; }
    ItemSlot* FindSlot(int slotId) const;

    Engine::Ref<Character::BaseCharacter> m_character;
    Engine::Ref<FirstPersonObjects> m_firstPersonObjects;
    std::map<int, HeldItem> m_items;
    SlotMap m_thirdPersonSlots;
    SlotMap m_firstPersonSlots;
    double m_lastEquipTime = 0.0;
    bool m_isFirstPerson = false;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Items
