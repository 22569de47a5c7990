/*
 * Turns each global death event into a row of the kill feed and recycles a fixed stock of rows. A
 * death takes a row from the parked ones, or the oldest shown one, moves it to the end of the
 * content and fills it in; the row then runs its own countdown and hands itself back through Hide.
 * The feed's list of shown rows and the children of the parking transform together make up the
 * stock, so a row must leave one as it enters the other.
 */
#include "src/ui/UIKillFeed.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/core/Extensions.h"
#include "src/ui/UiHelpers.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace UI {

using Controller::CharacterEvents;
using Controller::Character::BaseCharacter;
using Controller::Character::DamageData;
using Corekit::Bind;

namespace {

// Looks on the object and up its parents, so a hit owned by a child object still finds its
// character. No object or no character gives an empty name.
std::string NicknameOf(const Engine::SceneObject* object)
{
    const BaseCharacter* character = object ? object->GetComponentInParent<BaseCharacter>(true) : nullptr;
    return character ? character->Nickname() : std::string();
}

} // namespace

void UIKillFeed::OnCreate()
{
    m_subscriptions.Add(CharacterEvents::OnCharacterDeathGlobal, Bind<&UIKillFeed::OnCharacterDeathGlobal>(this));
    // The parking parent is inactive, so rows cloned into it stay inactive until they are moved to
    // the content.
    Engine::SceneObject& kept = Engine::World::Current().CreateObject("Kept Rows", &GetTransform());
    kept.SetActive(false);
    m_kept = &kept.GetTransform();
    m_shown.reserve(static_cast<std::size_t>(std::max(m_KeptRows, 0)));
}

void UIKillFeed::OnStart()
{
    // Counts shown rows too: with 6 kept rows and 2 deaths before this point, only 4 more are
    // cloned. A failed clone ends the loop instead of repeating forever.
    while (RowCount() < m_KeptRows && CloneInto<UIKillFeedItem>(m_ItemTemplate, m_kept.Get(), "UIKillFeed")) {
    }
    // The rows move to the content as they are shown.
    if (Engine::Transform* content = m_Content.Get()) {
        content->ReserveChildren(static_cast<std::size_t>(content->GetChildCount() + std::max(m_KeptRows, 0)));
    }
}

int UIKillFeed::RowCount() const
{
    const Engine::Transform* kept = m_kept.Get();
    return static_cast<int>(m_shown.size()) + (kept ? kept->GetChildCount() : 0);
}

void UIKillFeed::OnEnable()
{
    // Hide removes the row from m_shown itself, so the loop works on the last entry until none is
    // left; entries whose row is gone are popped here.
    while (!m_shown.empty()) {
        if (UIKillFeedItem* line = m_shown.back().Get()) {
            Hide(*line);
        } else {
            m_shown.pop_back();
        }
    }
}

void UIKillFeed::OnDestroy()
{
    m_subscriptions.Clear();
}

UIKillFeedItem* UIKillFeed::TakeLine()
{
    // The row stays under the parking parent; the caller has to move it out, or the next call
    // would return the same one.
    if (Engine::Transform* kept = m_kept.Get(); kept && kept->GetChildCount() > 0) {
        return kept->GetChild(kept->GetChildCount() - 1)->GetSceneObject().GetComponent<UIKillFeedItem>();
    }
    // A death before the first frame: the rows are not all made yet.
    if (RowCount() < m_KeptRows) {
        return CloneInto<UIKillFeedItem>(m_ItemTemplate, m_kept.Get(), "UIKillFeed");
    }
    // All shown: the oldest one goes.
    while (!m_shown.empty()) {
        // Dropped from the list before it is reused, so the caller's append doesn't list it twice.
        // Entries of destroyed rows are skipped.
        UIKillFeedItem* oldest = m_shown.front().Get();
        m_shown.erase(m_shown.begin());
        if (oldest) {
            return oldest;
        }
    }
    return nullptr;
}

void UIKillFeed::OnCharacterDeathGlobal(const DamageData& damage)
{
    Engine::Transform* content = m_Content.Get();
    UIKillFeedItem* line = content ? TakeLine() : nullptr;
    if (!line) {
        return;
    }
    Engine::Transform& row = line->GetTransform();
    if (row.GetParent() != content) {
        row.SetParent(content, false);
    }
    // A reused row is already in the content and only changes place: among 6 children it goes to
    // index 5.
    row.SetSiblingIndex(content->GetChildCount() - 1);
    m_shown.emplace_back(line);
    line->Initialize(damage, this);
}

void UIKillFeed::Hide(UIKillFeedItem& line)
{
    std::erase_if(m_shown, [&](const Engine::Ref<UIKillFeedItem>& shown) { return shown.Get() == &line; });
    // Reset comes before the move, so that when the row is next activated under the content,
    // OnEnable starts no countdown for the old death.
    line.Reset();
    if (Engine::Transform* kept = m_kept.Get()) {
        line.GetTransform().SetParent(kept, false);
    } else {
        Engine::World::Current().Destroy(line.GetSceneObject());
    }
}

std::string UIKillFeedItem::KillerName(const DamageData& damage)
{
    const Controller::Character::IDamageOriginator* originator = damage.DamageOriginator();
    return NicknameOf(originator ? originator->Owner() : nullptr);
}

std::string UIKillFeedItem::VictimName(const DamageData& damage)
{
    const Controller::Character::IDamageTarget* target = damage.DamageTarget();
    return NicknameOf(target ? target->Owner() : nullptr);
}

void UIKillFeedItem::Initialize(const DamageData& damage, UIKillFeed* feed)
{
    if (m_OriginatorOwnerTitle) {
        m_OriginatorOwnerTitle->SetText(KillerName(damage));
    }
    if (m_TargetTitle) {
        m_TargetTitle->SetText(VictimName(damage));
    }
    m_feed = feed;
    m_initialized = true;
    // An inactive row only remembers that it is initialised; OnEnable starts its countdown later.
    if (IsActiveAndEnabled()) {
        StartCountdown();
    }
}

void UIKillFeedItem::Reset()
{
    m_initialized = false;
    StopCountdown();
}

void UIKillFeedItem::OnEnable()
{
    if (m_initialized) {
        StartCountdown();
    }
}

void UIKillFeedItem::OnDisable() { StopCountdown(); }

void UIKillFeedItem::StopCountdown()
{
    // Pending, not merely remembered: after a scheduler reset there is nothing to cancel.
    if (m_countdown.IsPending()) {
        Corekit::Scheduler::Cancel(m_countdown);
    }
    m_countdown = {};
}

void UIKillFeedItem::StartCountdown()
{
    // A row taken over while still shown has a countdown running; without this the old one would
    // remove the new death too early.
    StopCountdown();
    m_countdown = Corekit::Scheduler::Schedule(m_AutoDestroyDelay, Bind<&UIKillFeedItem::OnShownLongEnough>(this));
}

void UIKillFeedItem::OnShownLongEnough()
{
    // The event has fired, so the handle is dropped before Hide, which resets the row and would
    // otherwise look at it again.
    m_countdown = {};
    if (UIKillFeed* feed = m_feed.Get()) {
        feed->Hide(*this);
    } else {
        Engine::World::Current().Destroy(GetSceneObject());
    }
}

} // namespace UI
