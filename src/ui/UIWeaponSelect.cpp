/*
 * Offers the player a weapon before a round and arms the character with the choice. The prepare
 * event puts the held weapon away, readies the weapons on offer, shows the screen and starts a
 * timed random pick. A row click and that timer both end in Select, which raises the event for a
 * finished choice and hides the screen. Rows keep a pointer to their weapon model and a Ref back
 * to the screen. The subscription lasts while the screen is hidden, so the next round can bring it
 * back.
 */
#include "src/ui/UIWeaponSelect.h"

#include "src/character/EventNames.h"
#include "src/character/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/core/Extensions.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/core/Random.h"
#include "src/game/GameData.h"
#include "src/game/GameManager.h"
#include "src/game/RoundMode.h"
#include "src/items/Inventory.h"
#include "src/items/ItemModel.h"
#include "src/ui/UiHelpers.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/ItemAbilities.h"

#include "engine/core/SceneObject.h"

#include <algorithm>

namespace UI {

using Controller::RoundEvents;
using Controller::Character::PlayerCharacter;
using Controller::Items::WeaponModel;
using Corekit::Bind;
using Corekit::EventHandler;

namespace {

// Hands out the shared list by reference. Without game data it gives a static empty vector, since
// a local one would be gone before the caller could read it. The loops over this list allow for
// null entries.
const std::vector<const WeaponModel*>& GameWeapons()
{
    static const std::vector<const WeaponModel*> none;
    const Game::GameData* data = Game::GameData::Main();
    return data ? data->Weapons() : none;
}

} // namespace

void UIWeaponSelect::OnCreate()
{
    CenterInParent(*this);
    GetSceneObject().SetActive(false);
    Refresh();
    m_subscriptions.Add(RoundEvents::OnRoundPrepare, Bind<&UIWeaponSelect::OnRoundPrepare>(this));
}

void UIWeaponSelect::OnDestroy()
{
    m_subscriptions.Clear();
}

std::vector<const WeaponModel*> UIWeaponSelect::SortedWeapons()
{
    std::vector<const WeaponModel*> weapons;
    for (const WeaponModel* weapon : GameWeapons()) {
        if (weapon) {
            weapons.push_back(weapon);
        }
    }
    // Stable, so weapons of equal Order keep their sequence from the game data: Orders 2, 1, 1
    // come out as second, third, first.
    std::stable_sort(weapons.begin(), weapons.end(),
                     [](const WeaponModel* a, const WeaponModel* b) { return a->Order() < b->Order(); });
    return weapons;
}

void UIWeaponSelect::Refresh()
{
    Engine::Transform* content = m_Content.Get();
    if (!content) {
        return;
    }
    // Clones are appended as last children, so the old rows must go first, or a second Refresh
    // would list the weapons twice.
    Corekit::TransformExtensions::DestroyChildrenImmediate(*content);
    for (const WeaponModel* weapon : SortedWeapons()) {
        if (auto* row = CloneInto<UIWeaponSelectItem>(m_ItemTemplate, content, "UIWeaponSelect")) {
            row->Initialize(*this, *weapon);
        }
    }
}

void UIWeaponSelect::OnRoundPrepare()
{
    if (PlayerCharacter* player = PlayerCharacter::Local()) {
        UnequipPlayerItem(*player);
        // Every weapon on offer is cloned once, before the first round, and reused after.
        if (Controller::Items::CharacterItemHandler* handler = player->ItemHandler()) {
            for (const WeaponModel* weapon : GameWeapons()) {
                if (weapon) {
                    handler->PrepareItem(*weapon);
                }
            }
        }
        // So are the stacks the choice puts in the inventory: each put-away weapon keeps the
        // stack it last held, and one more is free for the new choice.
        if (auto* inventory = player->GetSceneObject().GetComponent<Controller::Items::CharacterInventory>()) {
            inventory->KeepStacks(GameWeapons().size() + 1);
        }
    }
    GetSceneObject().SetActive(true);
    Engine::StartRoutine(*this, AutomaticSelectRoutine());
}

void UIWeaponSelect::UnequipPlayerItem(PlayerCharacter& player)
{
    if (Controller::Items::CharacterItemHandler* handler = player.ItemHandler()) {
        handler->UnequipItem(0, false, false);
    }
}

void UIWeaponSelect::EquipFirstItem(PlayerCharacter& player)
{
    using Controller::Character::Abilities::EquipUnequip;
    const auto* abilities = player.Abilities();
    if (EquipUnequip* equip = abilities ? abilities->GetAbility<EquipUnequip>() : nullptr) {
        equip->StartEquipUnequip(0);
        return;
    }
    const auto* inventory = player.GetSceneObject().GetComponent<Controller::Items::CharacterInventory>();
    Controller::Items::CharacterItemHandler* handler = player.ItemHandler();
    // After a null choice the inventory has just been cleared, so this test fails and nothing is
    // equipped here. The ability path above makes its call for slot 0 regardless.
    if (handler && inventory && !inventory->Items().empty() && inventory->Items()[0]->Model()) {
        handler->EquipItem(inventory->Items()[0], inventory->Items()[0]->Model()->SlotId());
    }
}

float UIWeaponSelect::AutomaticSelectTime()
{
    const Game::GameManager* manager = Game::GameManager::Instance();
    const Game::GameMatch* match = manager ? manager->CurrentMatch() : nullptr;
    Game::RoundMode* mode = nullptr;
    // TryGetMode fills mode, which is read only after a true result. With no manager, no match or
    // no such mode, the default of 5 seconds applies.
    return match && match->TryGetMode(mode) ? mode->AutomaticWeaponSelectTime() : DefaultAutomaticSelectTime;
}

Engine::Routine UIWeaponSelect::AutomaticSelectRoutine()
{
    co_await Engine::WaitSeconds(AutomaticSelectTime());
    // Fetched after the wait, so the pick uses the list as it stands then. Drawing a null entry
    // has the same effect as having no weapons.
    const std::vector<const WeaponModel*>& weapons = GameWeapons();
    // With no weapons authored the round still starts, unarmed.
    const WeaponModel* choice = weapons.empty() ? nullptr : weapons[Corekit::Random::RangeInt(0, static_cast<int>(weapons.size()))];
    Select(choice);
}

void UIWeaponSelect::Select(const WeaponModel* weaponModel)
{
    if (PlayerCharacter* player = PlayerCharacter::Local()) {
        if (Controller::Items::CharacterInventory* inventory = player->GetSceneObject().GetComponent<Controller::Items::CharacterInventory>()) {
            inventory->ClearItems();
            if (weaponModel) {
                inventory->TryAddItem(weaponModel, 1);
            }
        }
        EquipFirstItem(*player);
    }
    // Raised even without a local player, so listeners still hear that the choice is over.
    EventHandler::Execute(RoundEvents::OnPlayerEquipRoundWeapon);
    GetSceneObject().SetActive(false);
    // After a click this drops the waiting random pick, which would otherwise arm the player again
    // during the round. When the pick itself called Select, its own routine is the one being
    // stopped, so this stays the last step.
    Engine::StopAllRoutines(*this);
}

void UIWeaponSelectItem::Initialize(UIWeaponSelect& selector, const WeaponModel& model)
{
    m_Selector = &selector;
    // Only the pointer is kept, so the model must outlive the row.
    m_Model = &model;
    if (m_TitleText) {
        m_TitleText->SetText(model.Title());
    }
    // A model without a picture keeps the row's placeholder.
    if (m_IconImage && model.Sprite()) {
        m_IconImage->SetSprite(model.Sprite());
    }
    ListenToButton();
}

void UIWeaponSelectItem::OnCreate()
{
    ListenToButton();
}

void UIWeaponSelectItem::OnDestroy()
{
    if (Engine::Button* button = m_Button.Get(); button && m_clickId != 0) {
        button->OnClick().Remove(m_clickId);
    }
    m_clickId = 0;
}

void UIWeaponSelectItem::ListenToButton()
{
    // Rows are made under a hidden screen, so this may run before or after Initialize.
    if (m_clickId != 0) {
        return;
    }
    m_Button = GetComponent<Engine::Button>();
    if (Engine::Button* button = m_Button.Get()) {
        // The listener holds a Ref instead of this, so a click arriving after the row is destroyed
        // finds null and does nothing.
        const Engine::Ref<UIWeaponSelectItem> self(this);
        m_clickId = button->OnClick().Add([self] {
            if (UIWeaponSelectItem* item = self.Get()) {
                item->OnClick();
            }
        });
    }
}

void UIWeaponSelectItem::OnClick()
{
    if (UIWeaponSelect* selector = m_Selector.Get(); selector && m_Model) {
        selector->Select(m_Model);
    }
}

} // namespace UI
