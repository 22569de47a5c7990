#pragma once
// CharacterItemHandler: what the character holds in its two hand slots. Equipping hangs a
// clone of the item model's perspective item template on the slot of the current perspective
// (the skin's slots in third person, the first-person arms' in first person) and equips the
// clone's action items; unequipping puts them away and parks the clone, inactive, under the
// handler's "Parked Items" object, so that the next equip of that model takes it back instead
// of cloning again (each action item puts itself back to a fresh state on Equip). The inventory
// stack stays in the inventory either way.
//
//   handler->PrepareItem(*rifleModel);                     // at match start: parks a clone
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
#include <utility>
#include <vector>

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
    static constexpr int ParkedReserve = 8;   // parked clones kept without growing the list

    float m_EquipDelay = 0.35f;   // least time between two successful equips, seconds

    struct HeldItem {
        std::shared_ptr<Item> item;
        Engine::Ref<ActionItem> actionItem;   // the first action item of the clone
        const Engine::SceneObject* prototype = nullptr;   // the template it was cloned from
    };
    // By slot id, ascending; at most SlotCount entries (kept in place: no allocation on equip).
    using HeldItems = std::vector<std::pair<int, HeldItem>>;
    const HeldItems& Items() const { return m_items; }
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
    // Clones the model's perspective item now and parks it, so that its first equip makes
    // nothing (a match prepares the weapons it may draw before its first round). Does nothing
    // when a clone of that template is parked or held already, or the model has none.
    void PrepareItem(const ItemModel& model);
    // At match start: PrepareItem for every model in the character's inventory.
    void PrepareInventory();
    int ParkedCount() const { return static_cast<int>(m_parked.size()); }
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
    HeldItems::iterator FindHeld(int slotId);
    HeldItems::const_iterator FindHeld(int slotId) const;
    // A parked clone of `prototype` taken out of the park, else a new clone; null only when
    // the clone has no ActionItem (it is then destroyed).
    Engine::SceneObject* TakeClone(const Engine::SceneObject& prototype);
    void Park(Engine::SceneObject& clone, const Engine::SceneObject* prototype);
    Engine::Transform& ParkTransform();

    struct ParkedClone {
        const Engine::SceneObject* prototype = nullptr;
        Engine::Ref<Engine::SceneObject> clone;
    };

    Engine::Ref<Character::BaseCharacter> m_character;
    Engine::Ref<FirstPersonObjects> m_firstPersonObjects;
    HeldItems m_items;
    std::vector<ParkedClone> m_parked;
    Engine::Ref<Engine::SceneObject> m_park;
    std::vector<ActionItem*> m_actionScratch;   // an equip's or unequip's action items
    SlotMap m_thirdPersonSlots;
    SlotMap m_firstPersonSlots;
    double m_lastEquipTime = 0.0;
    bool m_isFirstPerson = false;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Items
