#pragma once
// CharacterIK: puts the character's hands on the held item. On every equip and unequip the
// hands rig's constraints aim at the item's IK goals and the hands' IK turns off; a firearm
// turns it on when it shoots and off when the shot's reset runs. On a skin change the rig
// leaves the old model first and then takes the new model's arm bones.
//
//   character->CharacterIK()->SetHandsIKEnabled(true);   // fades in over 0.15 s
//
// The constraints follow the item's goal transforms themselves (the rig reads goals at every
// solve), so the hands stay on the item wherever its slot moves. A goal the item lacks leaves
// that constraint's goal as it was. Without a hands rig every request is ignored.
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <memory>

namespace Engine {
class RigBuilder;
}
namespace Controller::Character {
class BaseCharacter;
class CharacterSkin;
class HandsIKRig;
}

namespace Controller::Items {

class ActionItem;
class Item;
struct PerspectiveItemIKData;

class CharacterIK : public Engine::Component {
public:
    void SetHandsIKEnabled(bool isEnabled);
    void SetPerspectiveItemIKData(const PerspectiveItemIKData& ikData);
    Character::HandsIKRig* HandsRig() const;

    void OnCharacterEquipedUnequipedItem(std::shared_ptr<Item> item, ActionItem* actionItem, int slotId, bool equipped);
    void OnCharacterWillChangeSkin(Character::CharacterSkin* oldSkin, Character::CharacterSkin* newSkin);
    void OnCharacterSkinChanged(Character::CharacterSkin* skin);

    void OnCreate() override;
    void OnDestroy() override;

private:
    Engine::Ref<Character::BaseCharacter> m_character;
    Engine::Ref<Engine::RigBuilder> m_rigBuilder;
    Engine::Ref<Character::HandsIKRig> m_handsRig;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Items
