#pragma once
// TeamSide: which team a team-bound HUD element shows. An authored team stays as it is; "Own"
// is the local player's team and "Other" the first other team of the match, so the player's
// side is always on the same place of the screen, in its own colour, whichever team the dealing
// gave the player. Until the player is in a team (before the teams are dealt, or in a match
// without a player) both read as the authored team.
//
//   {"type": "UITeamScore", "m_Side": "Own", "m_Team": {"asset": "Teams/Red"}, ...}
//
// UITeamTint colours the graphics of its object (the "YOU" marker, icons, bar backgrounds) in
// its side's team colour at every match start, keeping each graphic's own alpha.
#include "src/core/Subscriptions.h"
#include "src/game/TeamData.h"

#include "engine/core/Component.h"
#include "engine/data/DataAsset.h"

namespace UI {

enum class TeamSide { Authored, Own, Other };

// The local player's team, or null.
const Game::TeamData* LocalPlayerTeam();
const Game::TeamData* ResolveTeam(TeamSide side, const Game::TeamData* authored);

class UITeamTint final : public Engine::Component {
public:
    TeamSide m_Side = TeamSide::Own;
    Engine::AssetRef<Game::TeamData> m_Team;

    void Apply();

    void OnCreate() override;
    void OnDestroy() override { m_subscriptions.Clear(); }

private:
    Corekit::Subscriptions m_subscriptions;
};

} // namespace UI
