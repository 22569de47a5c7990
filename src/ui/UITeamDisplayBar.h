#pragma once
// UITeamDisplayBar: one icon per member of a team (the member's skin icon), dimmed to 25 %
// opacity while the member is dead. The icons are rebuilt at every "OnMatchStarted" from the
// current match's characters, in match order; rounds only dim and undim them.
//
//   {"type": "UITeamDisplayBar", "m_Team": {"asset": "Teams/Red"},
//    "m_ItemTemplate": {"template": "UI/TeamDisplayBarItem"}, "m_Content": {"ref": "redIcons"}}
#include "src/character/BaseCharacter.h"   // before RoundCharacter.h, whose accessors need it
#include "src/character/DamageData.h"
#include "src/core/Subscriptions.h"
#include "src/game/RoundCharacter.h"
#include "src/game/TeamData.h"
#include "src/ui/TeamSide.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Template.h"
#include "engine/ui/Image.h"

namespace UI {

class UITeamDisplayBarItem;

class UITeamDisplayBar : public Engine::Component {
public:
    Engine::AssetRef<Game::TeamData> m_Team;
    TeamSide m_Side = TeamSide::Authored;   // the authored team, or the player's own or other side
    Engine::TemplateRef m_ItemTemplate;       // root carries a UITeamDisplayBarItem
    Engine::Ref<Engine::Transform> m_Content; // the layout the icons go into

    // Destroys the old icons at once and adds one per member of the team.
    void Rebuild();
    void OnMatchStarted() { Rebuild(); }

    void OnCreate() override;
    void OnDestroy() override;
    Corekit::Subscriptions m_subscriptions;
};

// One member's icon. It follows the member's "OnCharacterDeath" and "OnCharacterRevive" while
// it is enabled, and takes the member's state again whenever it is enabled.
class UITeamDisplayBarItem : public Engine::Component {
public:
    static constexpr float DeadAlpha = 0.25f;

    Engine::Ref<Engine::Image> m_IconImage;

    Game::RoundCharacter* Member() const { return m_RoundCharacter.Get(); }
    // Binds the icon to a character and shows its skin's picture (the template's placeholder
    // when the skin has none); a character without a RoundCharacter is not shown.
    void Initialize(Controller::Character::BaseCharacter& character);

    void OnMemberDeath(const Controller::Character::DamageData& damage);
    void OnMemberRevive();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Connect();
    void Disconnect();
    void SetAlpha(float alpha);

    Engine::Ref<Game::RoundCharacter> m_RoundCharacter;
    Engine::Ref<Engine::SceneObject> m_connected;   // the member whose events this item hears
    Corekit::Subscriptions m_memberEvents;
};

} // namespace UI
