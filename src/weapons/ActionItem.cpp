/*
 * Links a held item's action to the character holding it: Equip stores the holder, stack and
 * model, and RefreshActionItem sends its event through that holder, or does nothing without one.
 */
#include "src/weapons/ActionItem.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"
#include "src/weapons/PerspectiveItem.h"

#include "engine/core/SceneObject.h"

namespace Controller::Items {

Character::BaseCharacter* ActionItem::Character() const { return m_character.Get(); }

void ActionItem::OnCreate() { m_perspectiveItem = GetSceneObject().GetComponent<PerspectiveItem>(); }

PerspectiveItem* ActionItem::GetPerspectiveItem() const
{
    if (!m_perspectiveItem.Get()) {
        m_perspectiveItem = GetSceneObject().GetComponent<PerspectiveItem>();
    }
    return m_perspectiveItem.Get();
}

void ActionItem::Equip(Character::BaseCharacter& character, std::shared_ptr<Item> item, const ItemModel* model)
{
    m_character = &character;
    // The shared pointer keeps the stack alive. The base Unequip clears only the equipped flag, so
    // holder, stack and model stay readable after it.
    m_inventoryItem = std::move(item);
    m_model = model;
    m_isEquipped = true;
}

void ActionItem::RefreshActionItem()
{
    if (Character::BaseCharacter* holder = m_character.Get()) {
        Corekit::EventHandler::Execute(holder->GetSceneObject(), ItemEvents::OnActionItemRefresh, this);
    }
}

} // namespace Controller::Items
