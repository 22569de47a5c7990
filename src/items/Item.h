#pragma once
// Item: one carried stack, "this many of that model", created by an inventory.
//
//   std::shared_ptr<Item> stack = inventory.Items()[0];
//   stack->Amount();        // 0 < Amount <= model's MaxStackSize while it is in an inventory
//   stack->Charged();       // rounds loaded (firearms); kept while the weapon is put away
//
// Stacks are shared: the item handler may still hold one that the inventory has just removed.
#include "engine/core/Handle.h"

namespace Controller::Items {

class Inventory;
class ItemModel;

class Item {
public:
    Item(Controller::Items::Inventory* inventory, const ItemModel* model, int amount);

    // The inventory that created the stack; null once it is destroyed.
    Controller::Items::Inventory* Inventory() const;
    const ItemModel* Model() const { return m_model; }
    int Amount() const { return m_amount; }
    int Charged() const { return m_charged; }

    void ChangeAmount(int newAmount) { m_amount = newAmount; }
    void ChangeCharged(int newCharged) { m_charged = newCharged; }

private:
    Engine::Handle m_inventory;
    const ItemModel* m_model;
    int m_amount;
    int m_charged = 0;
};

} // namespace Controller::Items
