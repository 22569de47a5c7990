/*
 * Keeps two hand goals from the item last equipped and poses both arms on them every late update.
 * The equip event only swaps the goals; moving the hands and forearms is left to Reach(), which
 * reads the goals' world poses afresh because the item moves between frames. The subscription is
 * made in OnCreate() and dropped in OnDestroy(), since the bound callback points at this
 * component.
 */
#include "src/weapons/FirstPersonHands.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"
#include "src/weapons/ActionItem.h"
#include "src/weapons/PerspectiveItem.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"

namespace Controller::Items {

void FirstPersonHands::OnCreate()
{
    // Found while the arms still hang under the character, before they follow the camera.
    if (Character::BaseCharacter* character = GetSceneObject().GetComponentInParent<Character::BaseCharacter>(true)) {
        m_subscriptions.Add(character->GetSceneObject(), CharacterEvents::OnCharacterEquipedUnequipedItem,
                            Corekit::Bind<&FirstPersonHands::OnCharacterEquipedUnequipedItem>(this));
    }
}

void FirstPersonHands::OnDestroy() { m_subscriptions.Clear(); }

void FirstPersonHands::OnCharacterEquipedUnequipedItem(std::shared_ptr<Item> /*item*/, ActionItem* actionItem,
                                                       int /*slotId*/, bool equipped)
{
    // Either kind of event overwrites both goals, so an unequip, or an item without a
    // PerspectiveItem, frees both hands at once.
    const PerspectiveItem* perspective = actionItem ? actionItem->GetPerspectiveItem() : nullptr;
    if (equipped && perspective) {
        m_leftGoal = perspective->IKData().m_LeftHandIKTarget;
        m_rightGoal = perspective->IKData().m_RightHandIKTarget;
    } else {
        m_leftGoal = {};
        m_rightGoal = {};
    }
}

void FirstPersonHands::OnLateUpdate()
{
    Reach({m_LeftHand.Get(), m_LeftForearm.Get(), m_LeftElbow.Get(), m_leftGoal.Get()});
    Reach({m_RightHand.Get(), m_RightForearm.Get(), m_RightElbow.Get(), m_rightGoal.Get()});
}

void FirstPersonHands::Reach(const Side& side) const
{
    if (!side.goal || !side.hand) {
        return;
    }
    const Engine::Vec3 grip = side.goal->GetPosition();
    side.hand->SetPositionAndRotation(grip, side.goal->GetRotation());
    if (!side.forearm || !side.elbow) {
        return;
    }
    const Engine::Vec3 elbow = side.elbow->GetPosition();
    const Engine::Vec3 along = grip - elbow;
    const float length = Engine::Math::Magnitude(along);
    // An elbow on the grip gives no direction to divide by or look along; the forearm keeps its
    // last pose.
    if (length < 1e-4f) {
        return;
    }
    const Engine::Vec3 up = side.elbow->GetRotation() * Engine::Math::Up;
    // An elbow at z 0 and a grip at z 0.4 put the box's centre at 0.2 with z scale 0.4, so it
    // spans exactly 0 to 0.4. The scale is local, which needs unscaled parents.
    side.forearm->SetPositionAndRotation(elbow + along * 0.5f, Engine::Math::LookRotation(along / length, up));
    side.forearm->SetLocalScale(Engine::Vec3(m_ForearmThickness, m_ForearmThickness, length));
}

} // namespace Controller::Items
