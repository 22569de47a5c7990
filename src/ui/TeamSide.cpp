/*
 * Works out which team a HUD element stands for from the local player's membership and the match's
 * team list, and tints graphics to suit. ResolveTeam falls back to the authored team wherever its
 * lookup finds nothing. UITeamTint asks it afresh at each match start instead of keeping the
 * answer.
 */
#include "src/ui/TeamSide.h"

#include "src/character/EventNames.h"
#include "src/character/PlayerCharacter.h"
#include "src/game/TeamManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace UI {

const Game::TeamData* LocalPlayerTeam()
{
    const Controller::Character::PlayerCharacter* player = Controller::Character::PlayerCharacter::Local();
    const Game::TeamMember* member = player ? player->GetComponent<Game::TeamMember>() : nullptr;
    return member ? member->Team() : nullptr;
}

const Game::TeamData* ResolveTeam(TeamSide side, const Game::TeamData* authored)
{
    if (side == TeamSide::Authored) return authored;
    const Game::TeamData* own = LocalPlayerTeam();
    if (!own) return authored;
    if (side == TeamSide::Own) return own;
    if (const Game::TeamManager* teams = Game::TeamManager::Instance()) {
        // Entries without a team are passed over. With more than two teams, the order of the map
        // decides which one is shown.
        for (const Game::TeamCharacters& team : teams->CharacterMap()) {
            if (team.team && team.team != own) return team.team;
        }
    }
    return authored;
}

void UITeamTint::OnCreate()
{
    m_subscriptions.Add(Controller::Events::OnMatchStarted, Corekit::Bind<&UITeamTint::Apply>(this));
}

void UITeamTint::Apply()
{
    const Game::TeamData* team = ResolveTeam(m_Side, m_Team.Get());
    // Reached when nothing was resolved and no team was authored; the graphics then keep their
    // colours.
    if (!team) return;
    std::vector<Engine::Graphic*> graphics;
    GetSceneObject().GetComponents(graphics);
    for (Engine::Graphic* graphic : graphics) {
        Engine::Color color = team->TeamColor();
        color.a = graphic->GetColor().a;
        graphic->SetColor(color);
    }
}

} // namespace UI
