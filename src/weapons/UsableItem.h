#pragma once
// UsableItem: an action item that can be used (for a firearm, one use is one trigger pull).
// The Use ability asks CanUse, calls Use, and may call StopUse; the end of a use comes from the
// use-complete trigger: an animation event of the holder, or a timer (0.2 s by default).
//
//   "m_UseCompleteEvent": {"m_WaitForAnimationEvent": false, "m_Duration": 0.2}
//
// While in use the item refuses to be put away. A plain usable item is never in use.
#include "src/character/animator/AnimationEventTrigger.h"
#include "src/core/Subscriptions.h"
#include "src/weapons/ActionItem.h"

namespace Controller::Items {

class UsableItem : public ActionItem {
public:
    Character::AnimationEventTrigger m_UseCompleteEvent;

    // The subscriptions of an equip are reserved with the clone (parked clones are equipped
    // in play, where nothing should allocate).
    UsableItem()
    {
        m_UseCompleteEvent.m_Duration = 0.2f;
        m_animationEvents.Reserve(2);
    }

    virtual bool IsInUse() const { return false; }
    // Starts the use-complete wait (a wait already running is kept).
    virtual void Use();
    // While in use: cancels the wait.
    virtual void StopUse();
    virtual bool CanUse() const { return true; }
    virtual bool CanStopUse() const { return true; }
    virtual void OnAnimatorItemUseStart() {}
    virtual void OnAnimatorItemUseEnd() {}
    virtual void OnAnimatorItemUseComplete() {}

    // The event entry points: ignored while the component is disabled.
    void AnimatorItemUseStart();
    void AnimatorItemUseEnd();
    void AnimatorItemUseComplete();

    void Equip(Character::BaseCharacter& character, std::shared_ptr<Item> item, const ItemModel* model) override;
    void Unequip() override;
    bool CanUnequip() const override { return !IsInUse(); }

    void OnDestroy() override;

private:
    void Connect(bool connect);

    Corekit::Subscriptions m_animationEvents;
};

} // namespace Controller::Items
