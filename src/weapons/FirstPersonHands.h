#pragma once
// FirstPersonHands: the first-person arms hold the gun. While an item with hand goals is held,
// each hand box sits on the item's hand goal and its forearm box reaches from a fixed elbow
// point below the view to the hand, so every weapon's grip is held wherever its model puts it.
// Without goals (nothing held) the arms keep their authored pose.
//
//   FirstPersonArms (FirstPersonObjects, FirstPersonHands {m_LeftHand, m_LeftForearm,
//                    m_LeftElbow, m_RightHand, m_RightForearm, m_RightElbow})
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <memory>

namespace Controller::Items {

class ActionItem;
class Item;

class FirstPersonHands : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> m_LeftHand;
    Engine::Ref<Engine::Transform> m_LeftForearm;   // a unit box, stretched along its z
    Engine::Ref<Engine::Transform> m_LeftElbow;
    Engine::Ref<Engine::Transform> m_RightHand;
    Engine::Ref<Engine::Transform> m_RightForearm;
    Engine::Ref<Engine::Transform> m_RightElbow;
    float m_ForearmThickness = 0.07f;   // metres

    void OnCharacterEquipedUnequipedItem(std::shared_ptr<Item> item, ActionItem* actionItem, int slotId, bool equipped);

    void OnCreate() override;
    void OnDestroy() override;
    void OnLateUpdate() override;

private:
    struct Side {
        Engine::Transform* hand;
        Engine::Transform* forearm;
        Engine::Transform* elbow;
        Engine::Transform* goal;
    };
    void Reach(const Side& side) const;

    Engine::Ref<Engine::Transform> m_leftGoal;
    Engine::Ref<Engine::Transform> m_rightGoal;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Items
