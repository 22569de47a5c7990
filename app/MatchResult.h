#pragma once
// --result FILE: one JSON record per headless match, written at exit, for the match simulator
// (tools/sim) to add up. Collected from the bus only: rounds from the round events, kills from
// "OnCharacterDeathGlobal", damage from each character's "OnCharacterDamage", shots from each
// character's "OnActionItemRefresh" (a firearm's clip that went down by one; a firearm refreshes
// before its rays are cast, so the damage that follows belongs to that shot), first sightings
// from "OnEnemySighted" (the bots' scans and the autopilot's), stuck bots from "OnBotStuck". The
// fields are described in docs/simulator.md.
//
//   {"seed": 7, "matches": [{"map": "Courtyard", "decided": true, "winnerTeamId": 1, "teams": [...],
//     "rounds": [...], "kills": [...], "weapons": {...}, "friendlyFireDamage": 0, ...}]}
//
// The records are plain values in storage reserved when a match starts, so that keeping them
// adds nothing to the allocations counted in steady play; the JSON is built at the end.
#include "src/core/Subscriptions.h"
#include "src/game/GameFinish.h"

#include "engine/math/Types.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Controller::Character {
class BaseCharacter;
class DamageData;
}
namespace Controller::Items {
class ActionItem;
class ItemModel;
}
namespace Game {
class RoundCharacter;
struct Round;
class TeamData;
}

namespace App {

class MatchAllocations;

class MatchResultRecorder {
public:
    // `allocations`, when given, fills each match's "allocations" from its marks.
    MatchResultRecorder(std::uint64_t seed, const MatchAllocations* allocations);
    MatchResultRecorder(const MatchResultRecorder&) = delete;
    MatchResultRecorder& operator=(const MatchResultRecorder&) = delete;

    // Every match started in this run, the last one as far as it got.
    nlohmann::json Result() const;
    // Writes Result() to `path` whole or not at all; false with one log line on failure.
    bool Write(const std::string& path) const;

private:
    static constexpr int MaxTeams = 8;

    struct Fighter {
        bool present = false;
        int actorId = 0;
        const Game::TeamData* team = nullptr;
        Engine::Vec3 position{0.0f};
    };
    struct Kill {
        double time = 0.0;        // since the match started
        int round = 0;            // 0: outside a round
        double roundTime = -1.0;  // since the round started; negative outside a round
        Fighter killer;
        Fighter victim;
        const Controller::Items::ItemModel* weapon = nullptr;
        const Controller::Items::ItemModel* victimWeapon = nullptr;
        bool friendly = false;
    };
    struct RoundRecord {
        int index = 0;
        bool closed = false;
        bool eliminated = false;
        double length = 0.0;
        int damage = 0;
        int friendlyFireDamage = 0;
        int winnerCount = 0;
        const Game::TeamData* winners[MaxTeams] = {};
    };
    struct WeaponRecord {
        const Controller::Items::ItemModel* model = nullptr;
        int shots = 0, shotsHit = 0, rays = 0, hits = 0, damage = 0, kills = 0, deaths = 0;
    };
    struct TeamScore {
        const Game::TeamData* team = nullptr;
        int score = 0;
    };
    struct Sighting {
        int seer = 0, seen = 0;   // actor ids
        double time = 0.0;        // the first one of this life of both
    };
    struct FirstSight {
        double seconds = 0.0;     // from the killer's first sight of the victim to the kill
        int killer = 0, victim = 0;
    };
    struct Stuck {
        int actorId = 0;
        Engine::Vec3 position{0.0f};
        double time = 0.0;        // since the match started
    };
    struct Clip {
        std::uint64_t weapon = 0;   // the firearm's handle
        int rounds = 0;
        bool shotHit = true;        // its last shot has hit a character (or none is pending)
    };
    struct Match {
        std::string map;
        bool decided = false;
        Game::GameFinish outcome{};
        double start = 0.0;
        double length = 0.0;
        int damage = 0;
        int friendlyFireDamage = 0;
        std::optional<std::uint64_t> allocations, steadyAllocations;
        int teamCount = 0;
        TeamScore teams[MaxTeams];
        std::vector<RoundRecord> rounds;
        std::vector<Kill> kills;
        std::vector<WeaponRecord> weapons;
        std::vector<FirstSight> firstSights;
        std::vector<Stuck> stuck;
    };

    void OnMatchStarted();
    void OnCharactersSpawned();
    void OnRoundStarted(const std::shared_ptr<Game::Round>& round);
    void OnRoundEnded(const std::shared_ptr<Game::Round>& round);
    void OnGameFinished(Game::GameFinish outcome);
    void OnDeath(Controller::Character::DamageData damage);
    void OnDamage(Controller::Character::DamageData damage);
    void OnItemRefresh(Controller::Items::ActionItem* item);
    void OnSighted(Game::RoundCharacter* seer, Game::RoundCharacter* seen);
    void OnStuck(Controller::Character::BaseCharacter* bot, Engine::Vec3 position);
    void RecordFirstSight(Match& match, int killer, int victim, double now);

    void WatchCharacters();
    void CloseRound(bool atGameEnd);
    void ReadScores(Match& match) const;
    void FillMatchEnd(Match& match) const;
    void FillAllocations(Match& match) const;
    WeaponRecord& WeaponEntry(const Controller::Items::ItemModel* model);
    static nlohmann::json ToJson(const Match& match);

    std::uint64_t m_seed;
    const MatchAllocations* m_allocations;
    std::vector<Match> m_matches;
    std::shared_ptr<Game::Round> m_round;   // the round being fought, until it is closed
    double m_roundStart = 0.0;
    double m_eliminationTime = -1.0;        // this round's death that took a team out, if any
    std::vector<Clip> m_clips;              // last clip seen of each firearm
    std::vector<Sighting> m_sightings;      // this round's, of fighters alive
    Corekit::Subscriptions m_subscriptions;
    Corekit::Subscriptions m_characterSubscriptions;
};

} // namespace App
