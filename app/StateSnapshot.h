#pragma once
// --state FILE: a JSON snapshot of the running match, written at exit. Per character: actor id,
// nickname, team id, position, yaw, health, alive flag, active abilities and equipped item; plus
// the scores and the current round; the heap allocations of the last match started ("match":
// from "OnMatchStarted" to "OnGameFinished"; "steadyPlay": from its first "OnRoundStarted" to the
// same end; counted to now while it runs, null before it reaches the mark). Before a match
// exists it writes what exists.
#include "src/core/Subscriptions.h"
#include "src/game/GameFinish.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class World;
}
namespace Game {
class Round;
}

namespace App {

// Marks the process's allocation count where a match starts, where its first round starts and
// where it is decided.
class MatchAllocations {
public:
    MatchAllocations();
    MatchAllocations(const MatchAllocations&) = delete;
    MatchAllocations& operator=(const MatchAllocations&) = delete;

    // Allocations since the mark, up to the match's end or now; empty before the mark.
    std::optional<std::uint64_t> Match() const { return Since(m_matchStart); }
    std::optional<std::uint64_t> SteadyPlay() const { return Since(m_steadyStart); }

private:
    void OnMatchStarted();
    void OnRoundStarted(const std::shared_ptr<Game::Round>& round);
    void OnGameFinished(Game::GameFinish outcome);
    std::optional<std::uint64_t> Since(std::optional<std::uint64_t> start) const;

    Corekit::Subscriptions m_subscriptions;
    std::optional<std::uint64_t> m_matchStart;
    std::optional<std::uint64_t> m_steadyStart;
    std::optional<std::uint64_t> m_end;
};

// Builds the snapshot of `world` as a JSON text.
std::string BuildStateSnapshot(const Engine::World& world, const MatchAllocations* allocations = nullptr);
// Writes it to `path`; false with one log line when the file cannot be written.
bool WriteStateSnapshot(const Engine::World& world, const std::string& path, const MatchAllocations* allocations = nullptr);

} // namespace App
