#pragma once
// Attach points for held items, placed by designers on skin models and on the first-person arms.
//
//   ItemSlot (m_ID 0)                 the right hand: items of slot 0 hang here ...
//     ItemModelParent (Rifle)         ... except the rifle, which hangs on this child
//
//   Engine::Transform* parent = slot.GetItemParent(rifleModel);   // null: use the slot itself
//
// Parents are matched by model identity (the very asset), not by asset name.
#include "src/items/ItemModel.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace Controller::Items {

class ItemModelParent : public Engine::Component {
public:
    Engine::AssetRef<Controller::Items::ItemModel> m_ItemModel;

    const Controller::Items::ItemModel* ItemModel() const { return m_ItemModel.Get(); }
};

class ItemSlot : public Engine::Component {
public:
    int m_ID = 0;   // the slot number it serves (0 or 1)

    int Id() const { return m_ID; }
    // The attach point for `itemModel` among the parents found on creation, or null.
    Engine::Transform* GetItemParent(const ItemModel* itemModel) const;

    void OnCreate() override;

private:
    std::vector<Engine::Ref<ItemModelParent>> m_parents;
};

} // namespace Controller::Items
