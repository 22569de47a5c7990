/*
 * Gathers the attach points below a slot once, on creation, and later looks up the one authored
 * for a model. Attach points added afterwards are not found.
 */
#include "src/items/ItemSlot.h"

#include "engine/core/SceneObject.h"

namespace Controller::Items {

void ItemSlot::OnCreate()
{
    std::vector<ItemModelParent*> found;
    GetSceneObject().GetComponentsInChildren<ItemModelParent>(found, false);
    m_parents.assign(found.begin(), found.end());
}

Engine::Transform* ItemSlot::GetItemParent(const ItemModel* itemModel) const
{
    if (!itemModel) {
        return nullptr;
    }
    for (const Engine::Ref<ItemModelParent>& ref : m_parents) {
        // If two parents name the same model, the first one found wins.
        if (ItemModelParent* parent = ref.Get(); parent && parent->ItemModel() == itemModel) {
            return &parent->GetTransform();
        }
    }
    return nullptr;
}

} // namespace Controller::Items
