#pragma once
// Item models: the kinds of things a character can carry, one data asset per kind.
//
//   const WeaponModel* rifle = AssetStore::Main().Load<WeaponModel>("Weapons/Rifle");
//   std::shared_ptr<Item> stack = rifle->CreateItem(&inventory, 1);
//   rifle->IsSameKind(*other);       // same asset name: the same kind of item
//
// Two models are the same kind when their asset names are equal (so a copy of an asset under
// another folder counts as the same kind); item slots match models by identity instead.
#include "src/core/EntityModel.h"

#include "engine/data/Template.h"

#include <memory>

namespace Controller::Items {

class Inventory;
class Item;

class ItemModel : public Core::EntityModel {
public:
    int m_MaxStackSize = 1;       // largest amount one stack may hold (at least 1)
    int m_SlotId = 0;             // item-handler slot it is equipped into (0 or 1)
    // Cloned when the item is equipped (the item handler's job); an item without it cannot be
    // equipped.
    Engine::TemplateRef m_PerspectiveItemTemplate;

    int MaxStackSize() const { return m_MaxStackSize; }
    int SlotId() const { return m_SlotId; }
    const Engine::TemplateRef& PerspectiveItemTemplate() const { return m_PerspectiveItemTemplate; }

    bool IsSameKind(const ItemModel& other) const { return Equals(other); }

    std::shared_ptr<Item> CreateItem(Inventory* inventory, int amount) const;
};

class WeaponModel : public ItemModel {
public:
    WeaponModel() { m_MaxStackSize = 1; }

    int m_Order = 0;              // position on the weapon selection screen (ascending)

    int Order() const { return m_Order; }
};

// An authored "this many of that model" entry (start contents of an inventory).
struct ItemModelAmount : Engine::Reflected {
    Engine::AssetRef<Controller::Items::ItemModel> m_ItemModel;
    int m_Amount = 0;

    const Controller::Items::ItemModel* ItemModel() const { return m_ItemModel.Get(); }
    int Amount() const { return m_Amount; }
};

} // namespace Controller::Items
