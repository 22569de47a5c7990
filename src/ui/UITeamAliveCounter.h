#pragma once
// UITeamAliveCounter: how many members of one team are alive (the team manager's roster, each
// member's health). Recounted on "OnMatchStarted", "OnRoundPrepare", "OnRoundStarted" and on
// every death anywhere ("OnCharacterDeathGlobal"). The text takes the team's colour; the team is
// the authored one or the player's own or other side (TeamSide).
#include "src/character/DamageData.h"
#include "src/core/Subscriptions.h"
#include "src/game/TeamData.h"
#include "src/ui/TeamSide.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/DataAsset.h"
#include "engine/ui/Text.h"

#include <memory>

namespace Game {
struct Round;
}

namespace UI {

class UITeamAliveCounter : public Engine::Component {
public:
    Engine::AssetRef<Game::TeamData> m_Team;
    TeamSide m_Side = TeamSide::Authored;
    Engine::Ref<Engine::Text> m_CounterText;

    const Game::TeamData* Team() const { return ResolveTeam(m_Side, m_Team.Get()); }
    // Living members of the team (0 when it has no roster).
    int CountAlive() const;
    void Recount();

    void OnMatchStarted() { Recount(); }
    void OnRoundPrepare() { Recount(); }
    void OnRoundStarted(const std::shared_ptr<Game::Round>& /*round*/) { Recount(); }
    void OnCharacterDeathGlobal(const Controller::Character::DamageData& /*damage*/) { Recount(); }

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Subscribe();

    Corekit::Subscriptions m_subscriptions;
};

} // namespace UI
