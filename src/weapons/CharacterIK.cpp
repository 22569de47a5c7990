/*
 * Keeps the hands rig pointed at the held item by reacting to three events raised on the
 * character's object. OnCreate finds the character, rig builder and rig and subscribes. From then
 * on an equip or unequip passes the item's IK data to SetPerspectiveItemIKData, while the two skin
 * events detach the rig and attach it again. The parts are checked for null where they are used,
 * so a missing one skips that step.
 */
#include "src/weapons/CharacterIK.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/ik/IKRig.h"
#include "src/core/EventHandler.h"
#include "src/weapons/ActionItem.h"
#include "src/weapons/PerspectiveItem.h"

#include "engine/animation/Rig.h"
#include "engine/core/SceneObject.h"

namespace Controller::Items {

void CharacterIK::OnCreate()
{
    Engine::SceneObject& self = GetSceneObject();
    m_character = self.GetComponent<Character::BaseCharacter>();
    m_rigBuilder = self.GetComponent<Engine::RigBuilder>();
    m_handsRig = self.GetComponentInChildren<Character::HandsIKRig>(true);
    Character::BaseCharacter* character = m_character.Get();
    if (character) {
        character->AttachCharacterIK(this);
    }
    // The rig is initialised only when both parts were found, and after this component has
    // attached itself to the character.
    if (Character::HandsIKRig* rig = m_handsRig.Get(); rig && character) {
        rig->Initialize(*character);
    }
    m_subscriptions.Add(self, CharacterEvents::OnCharacterEquipedUnequipedItem,
                        Corekit::Bind<&CharacterIK::OnCharacterEquipedUnequipedItem>(this));
    m_subscriptions.Add(self, CharacterEvents::OnCharacterWillChangeSkin,
                        Corekit::Bind<&CharacterIK::OnCharacterWillChangeSkin>(this));
    m_subscriptions.Add(self, CharacterEvents::OnCharacterSkinChanged,
                        Corekit::Bind<&CharacterIK::OnCharacterSkinChanged>(this));
}

void CharacterIK::OnDestroy()
{
    m_subscriptions.Clear();
    // Another component may have been attached since, so the pointer is cleared only while it
    // still names this one.
    if (Character::BaseCharacter* character = m_character.Get();
        character && character->CharacterIK<Engine::Component>() == this) {
        character->AttachCharacterIK(nullptr);
    }
}

Character::HandsIKRig* CharacterIK::HandsRig() const { return m_handsRig.Get(); }

void CharacterIK::SetHandsIKEnabled(bool isEnabled)
{
    if (Character::HandsIKRig* rig = m_handsRig.Get()) {
        rig->EnableOrDisable(isEnabled);
    }
}

void CharacterIK::SetPerspectiveItemIKData(const PerspectiveItemIKData& ikData)
{
    Character::HandsIKRig* rig = m_handsRig.Get();
    if (!rig) {
        return;
    }
    const auto aim = [](Engine::TwoBoneIKConstraint* constraint, const Engine::Ref<Engine::Transform>& target,
                        const Engine::Ref<Engine::Transform>& hint) {
        if (!constraint) {
            return;
        }
        // Target and hint are replaced separately: an item with a target but no hint moves the
        // target and keeps the previous hint.
        if (target.Get()) {
            constraint->m_Target = target;
        }
        if (hint.Get()) {
            constraint->m_Hint = hint;
        }
    };
    aim(rig->m_LeftHandConstraint.Get(), ikData.m_LeftHandIKTarget, ikData.m_LeftHandIKHint);
    aim(rig->m_RightHandConstraint.Get(), ikData.m_RightHandIKTarget, ikData.m_RightHandIKHint);
    // Built once, after both constraints have their new goals.
    if (Engine::RigBuilder* builder = m_rigBuilder.Get()) {
        builder->Build();
    }
    SetHandsIKEnabled(false);
}

void CharacterIK::OnCharacterEquipedUnequipedItem(std::shared_ptr<Item> /*item*/, ActionItem* actionItem, int /*slotId*/,
                                                  bool /*equipped*/)
{
    // A null action item, or one without a perspective item, changes nothing: the goals and the
    // IK's on or off state both stay.
    if (const PerspectiveItem* perspective = actionItem ? actionItem->GetPerspectiveItem() : nullptr) {
        SetPerspectiveItemIKData(perspective->IKData());
    }
}

void CharacterIK::OnCharacterWillChangeSkin(Character::CharacterSkin* /*oldSkin*/, Character::CharacterSkin* /*newSkin*/)
{
    if (Character::HandsIKRig* rig = m_handsRig.Get()) {
        rig->Detach();
    }
}

void CharacterIK::OnCharacterSkinChanged(Character::CharacterSkin* skin)
{
    Character::HandsIKRig* rig = m_handsRig.Get();
    if (rig && skin) {
        rig->Attach(*skin);
    }
}

} // namespace Controller::Items
