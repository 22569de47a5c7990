/*
 * Keeps one HUD slot in step with the character's action items. Equip events choose the stack the
 * slot stands for, refresh events redraw its picture and counts, and a click passes the chosen
 * stack back to the character's item handler. The listeners hear of items for other slots too, so
 * both event handlers compare SlotUI with m_SlotUI before they touch anything.
 */
#include "src/hud/ItemSlotMonitor.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/items/Item.h"
#include "src/items/ItemModel.h"
#include "src/weapons/ActionItem.h"
#include "src/weapons/CharacterItemHandler.h"

#include "engine/core/SceneObject.h"

#include <string>

namespace Hud {

using Controller::CharacterEvents;
using Controller::ItemEvents;
using Controller::Character::BaseCharacter;
using Controller::Items::ActionItem;
using Controller::Items::Item;
using Corekit::Bind;

void ItemSlotMonitor::OnCreate()
{
    CharacterMonitor::OnCreate();
    m_button = GetComponent<Engine::Button>();
    if (Engine::Button* button = m_button.Get()) {
        button->OnClick().Add(Bind<&ItemSlotMonitor::OnClickButton>(this));
    }
}

void ItemSlotMonitor::OnDestroy()
{
    CharacterMonitor::OnDestroy();
    if (Engine::Button* button = m_button.Get()) {
        // The binding is built from the same method and object as in OnCreate, which is how the
        // listener to remove is identified.
        button->OnClick().Remove(Bind<&ItemSlotMonitor::OnClickButton>(this));
    }
}

void ItemSlotMonitor::OnAttachCharacter(BaseCharacter* character)
{
    CharacterMonitor::OnAttachCharacter(character);
    if (!character) {
        return;
    }
    Engine::SceneObject& object = character->GetSceneObject();
    CharacterListeners().Add(object, ItemEvents::OnActionItemRefresh, Bind<&ItemSlotMonitor::OnRefresh>(this));
    CharacterListeners().Add(object, CharacterEvents::OnCharacterEquipedUnequipedItem,
                             Bind<&ItemSlotMonitor::OnCharacterEquipedUnequipedItem>(this));
}

void ItemSlotMonitor::OnCharacterEquipedUnequipedItem(std::shared_ptr<Item> /*item*/, ActionItem* actionItem,
                                                      int /*slotId*/, bool isEquip)
{
    if (!isEquip || !actionItem || actionItem->SlotUI() != m_SlotUI) {
        return;
    }
    // Set before the redraw and not cleared on unequip, so the button can bring back a weapon that
    // was put away.
    m_selectedItem = actionItem->InventoryItem();
    OnRefresh(actionItem);
}

void ItemSlotMonitor::OnRefresh(ActionItem* actionItem)
{
    if (!actionItem || actionItem->SlotUI() != m_SlotUI || !actionItem->Model()) {
        return;
    }
    if (m_Icon) {
        m_Icon->SetSprite(actionItem->Model()->Sprite());
    }
    if (m_LoadedCount && actionItem->InventoryItem()) {
        m_LoadedCount->SetText(std::to_string(actionItem->InventoryItem()->Charged()));
    }
    // A reserve of 0 is still shown as "0"; only an item that reports no reserve hides the text.
    if (m_UnloadedCount) {
        int unloaded = 0;
        const bool hasCount = actionItem->TryGetUnloadedCount(unloaded);
        if (hasCount) {
            m_UnloadedCount->SetText(std::to_string(unloaded));
        }
        m_UnloadedCount->GetSceneObject().SetActive(hasCount);
    }
}

void ItemSlotMonitor::OnClickButton()
{
    BaseCharacter* character = Character();
    Controller::Items::CharacterItemHandler* handler = character ? character->ItemHandler() : nullptr;
    if (handler && m_selectedItem && m_selectedItem->Model()) {
        // The handler wants the model's SlotId, which is a different number from the HUD's
        // m_SlotUI.
        handler->EquipItem(m_selectedItem, m_selectedItem->Model()->SlotId());
    }
}

} // namespace Hud
