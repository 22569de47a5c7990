/*
 * Ties the use of an item to its holder's animator events while it is equipped. Equip drops a
 * leftover wait and subscribes through Connect, and Use starts the wait for completion. The event
 * entry points reach the virtual hooks only while the component is enabled, and Unequip undoes
 * both the subscriptions and the wait.
 */
#include "src/weapons/UsableItem.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"

namespace Controller::Items {

void UsableItem::Equip(Character::BaseCharacter& character, std::shared_ptr<Item> item, const ItemModel* model)
{
    m_UseCompleteEvent.CancelWaitForEvent();   // a reused clone starts with no use pending
    ActionItem::Equip(character, std::move(item), model);
    Connect(true);
}

void UsableItem::Unequip()
{
    SetEquipped(false);
    Connect(false);
    m_UseCompleteEvent.CancelWaitForEvent();
}

// Old subscriptions go first in either direction, so a second Equip does not deliver an event
// twice. Without a holder nothing is subscribed.
void UsableItem::Connect(bool connect)
{
    m_animationEvents.Clear();
    Character::BaseCharacter* holder = Character();
    Engine::SceneObject* target = holder ? &holder->GetSceneObject() : nullptr;
    const auto onComplete = Corekit::Bind<&UsableItem::AnimatorItemUseComplete>(this);
    m_UseCompleteEvent.SubscribeUnsubscribeAnimationEvent(false, target, AnimatorEvents::OnAnimatorItemUseComplete, onComplete);
    if (!connect || !target) {
        return;
    }
    m_animationEvents.Add(*target, AnimatorEvents::OnAnimatorItemUseStart, Corekit::Bind<&UsableItem::AnimatorItemUseStart>(this));
    m_animationEvents.Add(*target, AnimatorEvents::OnAnimatorItemUseEnd, Corekit::Bind<&UsableItem::AnimatorItemUseEnd>(this));
    m_UseCompleteEvent.SubscribeUnsubscribeAnimationEvent(true, target, AnimatorEvents::OnAnimatorItemUseComplete, onComplete);
}

void UsableItem::Use() { m_UseCompleteEvent.WaitForEvent(false); }

void UsableItem::StopUse()
{
    // IsInUse is false unless overridden, so on a plain usable item this leaves a started wait
    // running.
    if (IsInUse()) {
        m_UseCompleteEvent.CancelWaitForEvent();
    }
}

void UsableItem::AnimatorItemUseStart()
{
    if (IsEnabled()) {
        OnAnimatorItemUseStart();
    }
}

void UsableItem::AnimatorItemUseEnd()
{
    if (IsEnabled()) {
        OnAnimatorItemUseEnd();
    }
}

void UsableItem::AnimatorItemUseComplete()
{
    if (IsEnabled()) {
        OnAnimatorItemUseComplete();
    }
}

void UsableItem::OnDestroy()
{
    m_animationEvents.Clear();
    m_UseCompleteEvent.CancelWaitForEvent();
}

} // namespace Controller::Items
