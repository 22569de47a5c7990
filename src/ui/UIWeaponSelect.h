#pragma once
// UIWeaponSelect: the round's weapon choice, shown while each round is prepared. Choosing a
// weapon, or the random choice the screen makes after the round mode's
// AutomaticWeaponSelectTime (5 s), arms the player and raises "OnPlayerEquipRoundWeapon",
// which starts the round.
//
//   "OnRoundPrepare"   put the player's weapon away, show the list, start the automatic choice
//   Select(model)      the player's inventory becomes one `model`; equip it; raise
//                      "OnPlayerEquipRoundWeapon"; hide; cancel the automatic choice
//
// The list holds the game data's weapons sorted by Order (equal orders in any order), one row
// cloned from m_ItemTemplate per weapon, showing the model's Title and Sprite (a model without
// a sprite keeps the row template's placeholder picture).
#include "src/core/Subscriptions.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/data/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Controller::Character {
class PlayerCharacter;
}
namespace Controller::Items {
class WeaponModel;
}

namespace UI {

class UIWeaponSelect : public Engine::Component {
public:
    static constexpr float DefaultAutomaticSelectTime = 5.0f;   // when no round mode is running

    Engine::TemplateRef m_ItemTemplate;       // root carries a UIWeaponSelectItem
    Engine::Ref<Engine::Transform> m_Content;

    // Arms the local player with the model (null: nothing to arm) and starts the round.
    void Select(const Controller::Items::WeaponModel* weaponModel);
    // Rebuilds the rows from the game data's weapons.
    void Refresh();
    void OnRoundPrepare();

    // The weapons in screen order (a sorted copy of the game data's list).
    static std::vector<const Controller::Items::WeaponModel*> SortedWeapons();

    void OnCreate() override;
    void OnDestroy() override;

private:
    Engine::Routine AutomaticSelectRoutine();
    static float AutomaticSelectTime();
    // Slot 0 is put away (not forced, not dropped) and the inventory's item 0 equipped through
    // the EquipUnequip ability (straight through the item handler without one).
    static void UnequipPlayerItem(Controller::Character::PlayerCharacter& player);
    static void EquipFirstItem(Controller::Character::PlayerCharacter& player);
    Corekit::Subscriptions m_subscriptions;
};

class UIWeaponSelectItem : public Engine::Component {
public:
    Engine::Ref<Engine::Text> m_TitleText;
    Engine::Ref<Engine::Image> m_IconImage;

    const Controller::Items::WeaponModel* Model() const { return m_Model; }
    void Initialize(UIWeaponSelect& selector, const Controller::Items::WeaponModel& model);
    void OnClick();

    void OnCreate() override;
    void OnDestroy() override;

private:
    void ListenToButton();

    const Controller::Items::WeaponModel* m_Model = nullptr;
    Engine::Ref<UIWeaponSelect> m_Selector;
    Engine::Ref<Engine::Button> m_Button;
    Engine::ListenerId m_clickId = 0;
};

} // namespace UI
