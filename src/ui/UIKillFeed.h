#pragma once
// UIKillFeed: a line per death ("killer  victim") that goes away after a while
// (m_AutoDestroyDelay, 1.5 s of game time). Lines stack in the content's own layout, the newest
// last; old lines are cleared whenever the feed is enabled.
//
// The feed keeps m_KeptRows lines, cloned before its first frame (or on a death before that) and
// parked inactive under the feed's "Kept Rows" when not shown, so deaths clone nothing. With all of them shown, a new death
// takes over the oldest line (moved to the end).
//
// A death without a killing character (a fall, a trigger) shows an empty killer name; a victim
// that is not a character shows an empty victim name.
#include "src/character/DamageData.h"
#include "src/core/Scheduler.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/Template.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace UI {

class UIKillFeedItem;

class UIKillFeed : public Engine::Component {
public:
    Engine::TemplateRef m_ItemTemplate;       // root carries a UIKillFeedItem
    Engine::Ref<Engine::Transform> m_Content;
    int m_KeptRows = 6;                       // most lines shown at once

    void OnCharacterDeathGlobal(const Controller::Character::DamageData& damage);
    // Takes a shown line off the feed (its countdown ran out).
    void Hide(UIKillFeedItem& line);

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;
    Corekit::Subscriptions m_subscriptions;

private:
    UIKillFeedItem* TakeLine();
    int RowCount() const;   // shown and kept

    Engine::Ref<Engine::Transform> m_kept;              // inactive parent of the lines not shown
    std::vector<Engine::Ref<UIKillFeedItem>> m_shown;   // oldest first
};

class UIKillFeedItem : public Engine::Component {
public:
    float m_AutoDestroyDelay = 1.5f;
    Engine::Ref<Engine::Text> m_OriginatorOwnerTitle;   // the killer's name
    Engine::Ref<Engine::Text> m_TargetTitle;            // the victim's name

    // Names the killer and the victim of the killing hit and starts (again) the countdown to
    // removal: back to `feed` when given, destroyed otherwise.
    void Initialize(const Controller::Character::DamageData& damage, UIKillFeed* feed = nullptr);

    // Nickname of the character owning the hit's originator / target ("" when none).
    static std::string KillerName(const Controller::Character::DamageData& damage);
    static std::string VictimName(const Controller::Character::DamageData& damage);

    // A line made while its feed is hidden starts its countdown when it is shown; hiding the
    // feed stops it.
    void OnEnable() override;
    void OnDisable() override;
    // Forgets the names' countdown (the line is parked).
    void Reset();

private:
    void StartCountdown();
    void StopCountdown();
    void OnShownLongEnough();

    bool m_initialized = false;
    Engine::Ref<UIKillFeed> m_feed;
    Corekit::ScheduledEvent m_countdown;
};

} // namespace UI
