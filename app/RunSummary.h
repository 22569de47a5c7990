#pragma once
// The one line a successful headless run ends with on stdout:
//   fivefold: 3 matches (Win 5-2, Lose 3-5, Draw 5-5), 412.3 s of game time in 2.1 s
// Scores are the player's team first, then the best of the other teams.
#include "src/core/Subscriptions.h"
#include "src/game/GameFinish.h"

#include <cstddef>
#include <string>
#include <vector>

namespace App {

class RunSummary {
public:
    RunSummary();
    RunSummary(const RunSummary&) = delete;
    RunSummary& operator=(const RunSummary&) = delete;

    std::string Line(double gameSeconds, double wallSeconds) const;

private:
    struct Match {
        Game::GameFinish outcome;
        int ownScore;
        int otherScore;
    };
    void OnGameFinished(Game::GameFinish outcome);

    // A match's end is still inside its allocation count: room for this many is made ahead.
    static constexpr std::size_t ExpectedMatches = 64;

    std::vector<Match> m_matches;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace App
