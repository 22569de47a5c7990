#pragma once
// ActionItem: a component of a held item's clone that does something while it is held (a
// firearm is one). The item handler equips every action item of a clone together and unequips
// them together before destroying the clone.
//
//   item.Equip(character, stack, stack->Model());   // by the item handler only
//   item.RefreshActionItem();                       // the HUD's numbers changed
#include "src/weapons/PerspectiveItem.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <memory>

namespace Controller::Character {
class BaseCharacter;
}

namespace Controller::Items {

class Item;
class ItemModel;

class ActionItem : public Engine::Component {
public:
    int m_SlotUI = 0;   // the HUD item slot that shows it

    Character::BaseCharacter* Character() const;
    bool IsEquipped() const { return m_isEquipped; }
    const ItemModel* Model() const { return m_model; }
    // Found on first use too: a parked clone is equipped before its components are created.
    PerspectiveItem* GetPerspectiveItem() const;
    const std::shared_ptr<Item>& InventoryItem() const { return m_inventoryItem; }
    int SlotUI() const { return m_SlotUI; }

    virtual void Equip(Character::BaseCharacter& character, std::shared_ptr<Item> item, const ItemModel* model);
    virtual void Unequip() { m_isEquipped = false; }
    virtual bool CanUnequip() const { return true; }
    // The reserve the HUD shows beside the loaded rounds; false when the item has none.
    virtual bool TryGetUnloadedCount(int& /*unloadedCount*/) const { return false; }

    // Raises "OnActionItemRefresh" with this item on the holder.
    void RefreshActionItem();

    void OnCreate() override;

protected:
    void SetEquipped(bool equipped) { m_isEquipped = equipped; }

private:
    Engine::Ref<Character::BaseCharacter> m_character;
    mutable Engine::Ref<PerspectiveItem> m_perspectiveItem;
    std::shared_ptr<Item> m_inventoryItem;
    const ItemModel* m_model = nullptr;
    bool m_isEquipped = false;
};

} // namespace Controller::Items
