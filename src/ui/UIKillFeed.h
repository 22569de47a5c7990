#pragma once
// UIKillFeed: a line per death ("killer  victim") that removes itself after a while
// (m_AutoDestroyDelay, 1.5 s of game time). Lines stack in the content's own layout; old lines
// are cleared whenever the feed is enabled.
//
// A death without a killing character (a fall, a trigger) shows an empty killer name; a victim
// that is not a character shows an empty victim name.
#include "src/character/DamageData.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/data/Template.h"
#include "engine/ui/Text.h"

#include <string>

namespace UI {

class UIKillFeed : public Engine::Component {
public:
    Engine::TemplateRef m_ItemTemplate;       // root carries a UIKillFeedItem
    Engine::Ref<Engine::Transform> m_Content;

    void OnCharacterDeathGlobal(const Controller::Character::DamageData& damage);

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    Corekit::Subscriptions m_subscriptions;
};

class UIKillFeedItem : public Engine::Component {
public:
    float m_AutoDestroyDelay = 1.5f;
    Engine::Ref<Engine::Text> m_OriginatorOwnerTitle;   // the killer's name
    Engine::Ref<Engine::Text> m_TargetTitle;            // the victim's name

    // Names the killer and the victim of the killing hit and starts the countdown to removal.
    void Initialize(const Controller::Character::DamageData& damage);

    // Nickname of the character owning the hit's originator / target ("" when none).
    static std::string KillerName(const Controller::Character::DamageData& damage);
    static std::string VictimName(const Controller::Character::DamageData& damage);

    // A line made while its feed is hidden starts its countdown when it is shown.
    void OnEnable() override;

private:
    Engine::Routine AutoDestroy();

    bool m_initialized = false;
};

} // namespace UI
