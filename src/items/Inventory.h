#pragma once
// Inventory: the item stacks a character carries (at most MaxSlotsCount of them). It stores,
// tops up, counts and removes stacks; equipping them is the item handler's job.
//
//   inventory.TryAddItem(rifle, 1);                  // returns what did not fit (0: all stored)
//   inventory.GetItemModelCount(ammo);               // summed over every stack of that kind
//   inventory.TryRemoveItemModelAmount(ammo, 30);    // false when less was carried (all taken)
//   inventory.OnItemAdded.Add(Corekit::Bind<&Hud::OnItemAdded>(this));
//
// "Of a kind" means the stack's model has the same asset name as the given one (see ItemModel).
// A stack is never left with an amount of 0 by these operations: emptied stacks are removed.
#include "src/core/ICharacterPart.h"
#include "src/items/Item.h"
#include "src/items/ItemModel.h"

#include "engine/core/Component.h"
#include "engine/core/Listeners.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Controller::Items {

class Inventory : public Engine::Component {
public:
    static constexpr int MaxSlotsCount = 20;

    // Authored start contents, added by Initialize.
    std::vector<ItemModelAmount> m_PreAddedItems;

    Engine::Listeners<std::shared_ptr<Item>> OnItemAdded;     // every new stack
    Engine::Listeners<std::shared_ptr<Item>> OnItemRemoved;   // every removed stack

    // The carried stacks, in the order they were added.
    const std::vector<std::shared_ptr<Item>>& Items() const { return m_items; }

    // Adds the authored start contents (what does not fit is dropped). Called once by the
    // character when it is initialised.
    virtual void Initialize();
    // Tops up existing stacks of the kind, then adds new stacks while there is room; returns
    // the amount that did not fit.
    virtual int TryAddItem(const ItemModel* model, int amount);
    // False when the stack (by identity) is not in this inventory.
    virtual bool TryRemoveItem(const std::shared_ptr<Item>& item);
    // Takes `amount` of the kind from the stacks in order, removing the ones it empties; false
    // when less was carried (everything of the kind is then taken). Asking for 0 or less takes
    // nothing and succeeds.
    virtual bool TryRemoveItemModelAmount(const ItemModel* model, int amount);
    // Removes every stack; false if one could not be removed (the rest stay).
    virtual bool ClearItems();
    // Appends one new stack without any check.
    virtual void AddItem(const ItemModel* model, int amount);

    // Makes `count` stacks ahead (none are made again when called later): an inventory that is
    // emptied and refilled every round hands out a kept stack nobody holds any more (not this
    // inventory, not a put-away weapon, not the HUD) as its new stack, as good as a new one,
    // instead of allocating.
    void KeepStacks(std::size_t count);

    // Stacks whose model goes into `slotId`, in inventory order (appended to `out`).
    void GetItemsWithSlot(int slotId, std::vector<std::shared_ptr<Item>>& out) const;
    int GetItemModelCount(const ItemModel* model) const;
    bool HasItem(const ItemModel* model) const;
    // The first stack of the kind, or null.
    std::shared_ptr<Item> TryGetItem(const ItemModel* model) const;

private:
    std::shared_ptr<Item> NewStack(const ItemModel* model, int amount);

    std::vector<std::shared_ptr<Item>> m_items;
    std::vector<std::shared_ptr<Item>> m_keptStacks;   // made by KeepStacks; free when only held here
};

// The character's inventory component: filled when its character is initialised.
class CharacterInventory : public Inventory, public Corekit::ICharacterPart {
public:
    void InitializeWithCharacter() override { Initialize(); }
};

} // namespace Controller::Items
