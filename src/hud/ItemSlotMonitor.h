#pragma once
// ItemSlotMonitor: one HUD item slot: the picture of the weapon last equipped into it, its
// loaded rounds and its reserve. A button on the same object equips that weapon again.
//
//   {"type": "ItemSlotMonitor", "m_SlotUI": 0, "m_Icon": {"ref": "slotIcon", "component": "Image"},
//    "m_LoadedCount": {"ref": "loaded", "component": "Text"},
//    "m_UnloadedCount": {"ref": "reserve", "component": "Text"}}
//
// Rules:
// - Only action items whose SlotUI is m_SlotUI are shown; putting an item away leaves the
//   display as it was.
// - The reserve text's object is shown exactly while the item reports a reserve.
#include "src/hud/CharacterMonitor.h"

#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <memory>

namespace Controller::Items {
class ActionItem;
class Item;
}

namespace Hud {

class ItemSlotMonitor : public CharacterMonitor {
public:
    int m_SlotUI = 0;
    Engine::Ref<Engine::Image> m_Icon;
    Engine::Ref<Engine::Text> m_LoadedCount;
    Engine::Ref<Engine::Text> m_UnloadedCount;

    // The stack last equipped into this HUD slot, or null.
    const std::shared_ptr<Controller::Items::Item>& SelectedItem() const { return m_selectedItem; }

    void OnRefresh(Controller::Items::ActionItem* actionItem);
    void OnCharacterEquipedUnequipedItem(std::shared_ptr<Controller::Items::Item> item,
                                         Controller::Items::ActionItem* actionItem, int slotId, bool isEquip);
    void OnClickButton();

    void OnAttachCharacter(Controller::Character::BaseCharacter* character) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Controller::Items::Item> m_selectedItem;
    Engine::Ref<Engine::Button> m_button;
};

} // namespace Hud
