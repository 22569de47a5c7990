#pragma once
// --matches N: ends the run after the N-th decided match ("OnGameFinished"), once the frame
// after it has run, so that every reaction to the decision is in the trace and the state file.
#include "src/game/GameFinish.h"

#include <cstdint>

namespace App {

class MatchLimit {
public:
    explicit MatchLimit(int matches);
    ~MatchLimit();
    MatchLimit(const MatchLimit&) = delete;
    MatchLimit& operator=(const MatchLimit&) = delete;

    // Call once per finished frame; true when the run should stop now.
    bool ShouldStop(std::uint64_t frame);
    int DecidedMatches() const { return m_decided; }

private:
    void OnGameFinished(Game::GameFinish outcome);

    int m_limit;
    int m_decided = 0;
    std::uint64_t m_decidedFrame = 0;
};

} // namespace App
