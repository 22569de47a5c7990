#pragma once
// The game mode: the rules of a match. One mode component is cloned per match from the
// template of its mode data ("Modes/"); this game has one mode, rounds between teams.
//
// A round: preparation ("OnRoundPrepare"; the weapon selection ends it with
// "OnPlayerEquipRoundWeapon") -> fighting ("OnMatchPaused"(false), "OnRoundStarted") -> outcome
// (elimination or time out; "OnRoundEnded") -> pause (the HUD counts AfterRoundTime) ->
// respawn ("OnMatchPaused"(true), "OnRoundFinished") -> the next preparation. A won round gives
// each winning team a point, a draw gives every team one; the first team to reach m_RoundCount
// decides the match: at the scheduler's next pass "OnGameFinished"(outcome) and
// "OnMatchPaused"(true). Outcomes are judged from the player's team.
//
// The mode keeps no clock: the HUD's round timer invokes the current round's OnTimeEnded when
// a countdown ends (first the round's time, then the pause).
#include "src/character/DamageData.h"
#include "src/core/EventArg.h"
#include "src/core/Scheduler.h"
#include "src/core/Subscriptions.h"
#include "src/game/GameFinish.h"
#include "src/game/TeamData.h"

#include "engine/core/Component.h"
#include "engine/core/Listeners.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Template.h"

#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace Controller::Character {
class PlayerCharacter;
}

namespace Game {

class BaseModeData : public Engine::DataAsset {
public:
    std::uint8_t m_Index = 0;            // names the mode in a match description
    Engine::TemplateRef m_ModeTemplate;  // a BaseMode component, cloned once per match

    std::uint8_t Index() const { return m_Index; }
    const Engine::TemplateRef& ModeTemplate() const { return m_ModeTemplate; }

    // The first mode asset under "Modes/" with that index, or null.
    static const BaseModeData* LoadMode(std::uint8_t index);
    // Authoring checks run by the asset validator: the template must hold a mode.
    void Validate(std::vector<std::string>& problems) const;
};

class RoundModeData : public BaseModeData {
public:
    int m_TeamSize = 5;
    std::vector<Engine::AssetRef<TeamData>> m_Teams;

    int TeamSize() const { return m_TeamSize; }
    // The authored teams, in order (missing references left out).
    std::vector<const TeamData*> Teams() const;
    // Authoring checks: at least one place per team, and every team named once.
    void Validate(std::vector<std::string>& problems) const;
};

class BaseMode : public Engine::Component {
public:
    const BaseModeData* Data() const { return m_data; }
    virtual void Initialize(const BaseModeData* data) { m_data = data; }

private:
    const BaseModeData* m_data = nullptr;
};

// One round. Shared: the events hand it to the HUD, which invokes OnTimeEnded.
struct Round {
    // The round's clock and the pause after it both listen at the turn, while the first call runs.
    Round() { OnTimeEnded.Reserve(2); }

    int Index = 1;            // 1 for a match's first round
    int Time = 0;             // fighting time, seconds
    int AfterRoundTime = 0;   // pause after the outcome, seconds
    Engine::Listeners<> OnTimeEnded;
    GameFinish Result = GameFinish::None;
};

class RoundMode : public BaseMode {
public:
    int m_RoundTime = 30;
    int m_AfterRoundTime = 5;
    int m_RoundCount = 5;                      // points that win the match
    float m_AutomaticWeaponSelectTime = 5.0f;  // the weapon selection's wait

    float AutomaticWeaponSelectTime() const { return m_AutomaticWeaponSelectTime; }
    // The local player's character (null before one exists).
    Controller::Character::PlayerCharacter* Player() const;
    const std::shared_ptr<Round>& CurrentRound() const { return m_currentRound; }
    const RoundModeData* RoundData() const { return m_roundModeData; }
    // The team's points in this match, or -1 when it has no entry.
    int GetScore(const TeamData* team) const;

    // Rounds decided since the program started, over all matches.
    static int TotalRoundsPlayed();
    static void ResetTotalRoundsPlayed();

    void Initialize(const BaseModeData* data) override;

    // Bus handlers (public so that they can be bound).
    void OnMatchStarted();
    void OnMatchEnded();
    void OnRoundPrepare();
    void OnPlayerEquipRoundWeapon();
    void OnCharacterDeath(const Controller::Character::DamageData& damageData);
    // The round's countdowns.
    void OnRoundTimeEnded();
    void OnAfterRoundTimeEnded();

    void OnCreate() override;
    void OnDestroy() override;

private:
    void StartNewRound();
    // A kept round that nobody else holds, reset, else a new one.
    std::shared_ptr<Round> TakeRound();
    void CheckAlive();
    // Null or empty: nobody won (a time out, or every team eliminated at once).
    void EndRound(const std::vector<const TeamData*>* winners);
    void OnLastRoundEnded();
    void OnGameEnd(GameFinish outcome);
    void RaiseRoundPrepare();
    void RaiseGameEnd();
    void SetFinishCamera();
    void WatchDeaths(bool watch);
    const TeamData* PlayerTeam() const;
    int* ScoreEntry(const TeamData* team);

    static constexpr std::size_t RoundsKept = 3;

    std::shared_ptr<Round> m_currentRound;
    std::vector<std::shared_ptr<Round>> m_rounds;   // reused from round to round
    std::vector<const TeamData*> m_surviving;       // CheckAlive's scratch list
    const RoundModeData* m_roundModeData = nullptr;
    std::vector<std::pair<const TeamData*, int>> m_score;
    Corekit::Subscriptions m_deathWatch;   // the deaths of the characters that count
    Corekit::ScheduledEvent m_pendingPrepare;
    Corekit::ScheduledEvent m_pendingGameEnd;
    GameFinish m_pendingOutcome = GameFinish::None;
    Corekit::Subscriptions m_subscriptions;
};

// The advertising manager offers an interstitial between rounds through this; it registers
// while it exists. No presenter registered: no advertisement.
class IInterstitialPresenter {
public:
    virtual ~IInterstitialPresenter() = default;
    virtual void ShowInterstitial() = 0;

    static IInterstitialPresenter* Current();
    static void Register(IInterstitialPresenter* presenter);
    static void Unregister(IInterstitialPresenter* presenter);
};

} // namespace Game

// What a trace shows of a round: its index, times and result.
template <>
struct Corekit::EventArgTraits<std::shared_ptr<Game::Round>> {
    static Corekit::EventArg Make(const std::shared_ptr<Game::Round>& round)
    {
        if (!round) {
            return std::monostate{};
        }
        return Corekit::OpaqueArg{"Round", round.get(), [](const void* p, std::string& out) {
                                      const auto& r = *static_cast<const Game::Round*>(p);
                                      const std::string_view result = Corekit::Detail::EnumValueName(
                                          std::type_index(typeid(Game::GameFinish)), static_cast<long long>(r.Result));
                                      fmt::format_to(std::back_inserter(out),
                                                     "{{\"type\":\"Round\",\"index\":{},\"time\":{},\"afterRoundTime\":{},\"result\":",
                                                     r.Index, r.Time, r.AfterRoundTime);
                                      if (result.empty()) {
                                          fmt::format_to(std::back_inserter(out), "{}", static_cast<int>(r.Result));
                                      } else {
                                          Corekit::AppendJsonString(result, out);
                                      }
                                      out += '}';
                                  }};
    }
};
