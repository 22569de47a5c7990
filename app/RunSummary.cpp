/*
 * Stores the outcome and scores of each finished match and later formats them all as one line of
 * text. The constructor subscribes the handler to the game-finished event; the handler reads the
 * scores from the current match at that moment, so Line needs only the stored records and no live
 * match.
 */
#include "RunSummary.h"

#include "src/character/EventNames.h"
#include "src/character/PlayerCharacter.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamData.h"

#include <fmt/format.h>

#include <algorithm>

namespace App {

namespace {

const char* OutcomeName(Game::GameFinish outcome)
{
    switch (outcome) {
    case Game::GameFinish::Win: return "Win";
    case Game::GameFinish::Lose: return "Lose";
    case Game::GameFinish::Draw: return "Draw";
    case Game::GameFinish::None: break;
    }
    return "None";
}

} // namespace

RunSummary::RunSummary()
{
    m_matches.reserve(ExpectedMatches);
    m_subscriptions.Add(Controller::Events::OnGameFinished, Corekit::Bind<&RunSummary::OnGameFinished>(this));
}

void RunSummary::OnGameFinished(Game::GameFinish outcome)
{
    Match match{outcome, 0, 0};
    const Game::GameManager* manager = Game::GameManager::Instance();
    const Game::GameMatch* current = manager ? manager->CurrentMatch() : nullptr;
    Game::RoundMode* mode = nullptr;
    // A match without a round mode or round data is still recorded, with its outcome and the score
    // 0-0.
    if (current && current->TryGetMode(mode) && mode && mode->RoundData()) {
        const auto* player = Controller::Character::PlayerCharacter::Local();
        const Game::TeamMember* member = player ? player->GetComponent<Game::TeamMember>() : nullptr;
        const Game::TeamData* own = member ? member->Team() : nullptr;
        // The authored list itself: a copy would allocate inside the match's count.
        for (const auto& ref : mode->RoundData()->m_Teams) {
            const Game::TeamData* team = ref.Get();
            if (!team) {
                continue;
            }
            // Without a local player on a team, own is null and equals no listed team: ownScore
            // stays 0 and every team competes for otherScore. Rivals at 3 and 5 give 5.
            if (team == own) {
                match.ownScore = mode->GetScore(team);
            } else {
                match.otherScore = std::max(match.otherScore, mode->GetScore(team));
            }
        }
    }
    m_matches.push_back(match);
}

std::string RunSummary::Line(double gameSeconds, double wallSeconds) const
{
    // One match gives "1 match (Win 5-2)"; none gives "0 matches" without brackets, since the
    // opening one comes with the first entry.
    std::string line = fmt::format("fivefold: {} match{}", m_matches.size(), m_matches.size() == 1 ? "" : "es");
    for (std::size_t i = 0; i < m_matches.size(); ++i) {
        const Match& m = m_matches[i];
        line += fmt::format("{}{} {}-{}", i == 0 ? " (" : ", ", OutcomeName(m.outcome), m.ownScore, m.otherScore);
    }
    if (!m_matches.empty()) {
        line += ')';
    }
    line += fmt::format(", {:.1f} s of game time in {:.1f} s", gameSeconds, wallSeconds);
    return line;
}

} // namespace App
