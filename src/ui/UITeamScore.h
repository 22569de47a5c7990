#pragma once
// UITeamScore: one team's points in the current match, in the team's colour. Refreshed on
// "OnMatchStarted", "OnRoundStarted", "OnRoundEnded" and "OnGameFinished"; shows -1 while the
// round mode has no entry for the team (or there is no match). The team is the authored one or
// the player's own or other side (TeamSide).
#include "src/core/Subscriptions.h"
#include "src/game/GameFinish.h"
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

class UITeamScore : public Engine::Component {
public:
    Engine::AssetRef<Game::TeamData> m_Team;
    TeamSide m_Side = TeamSide::Authored;
    Engine::Ref<Engine::Text> m_ScoreText;

    const Game::TeamData* Team() const { return ResolveTeam(m_Side, m_Team.Get()); }
    void Refresh();

    void OnMatchStarted() { Refresh(); }
    void OnRoundStarted(const std::shared_ptr<Game::Round>& /*round*/) { Refresh(); }
    void OnRoundEnded(const std::shared_ptr<Game::Round>& /*round*/) { Refresh(); }
    void OnGameFinished(Game::GameFinish /*result*/) { Refresh(); }

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Subscribe();

    Corekit::Subscriptions m_subscriptions;
};

} // namespace UI
