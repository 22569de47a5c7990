#include "GameTestSupport.h"

#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/GameManager.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamManager.h"

#include <fmt/format.h>

using namespace Game;
using namespace Controller;
using Controller::Character::BaseCharacter;
using Controller::Character::DamageData;
using Controller::Character::PlayerCharacter;
using Corekit::Delegate;
using Corekit::EventHandler;

namespace {

class CountingPresenter final : public IInterstitialPresenter {
public:
    CountingPresenter() { Register(this); }
    ~CountingPresenter() override { Unregister(this); }
    void ShowInterstitial() override { ++shown; }
    int shown = 0;
};

// Drives a real match (base scene, map A, ten characters) through the bus, as the weapon
// selection and the HUD's round timer would.
class RoundModeTest : public GameTest::GameFixture {
protected:
    RoundModeTest()
    {
        EventHandler::Subscribe(RoundEvents::OnRoundPrepare, Delegate<>::FromCallable(onPrepare));
        EventHandler::Subscribe(RoundEvents::OnRoundStarted, Delegate<std::shared_ptr<Round>>::FromCallable(onStarted));
        EventHandler::Subscribe(RoundEvents::OnRoundEnded, Delegate<std::shared_ptr<Round>>::FromCallable(onEnded));
        EventHandler::Subscribe(RoundEvents::OnRoundFinished, Delegate<std::shared_ptr<Round>>::FromCallable(onFinished));
        EventHandler::Subscribe(RoundEvents::OnCharactersRespawned, Delegate<>::FromCallable(onRespawned));
        EventHandler::Subscribe(Events::OnMatchPaused, Delegate<bool>::FromCallable(onPaused));
        EventHandler::Subscribe(Events::OnGameFinished, Delegate<GameFinish>::FromCallable(onGameFinished));
    }
    ~RoundModeTest() override { EventHandler::Clear(); }

    // Base scene, then frames until the first preparation.
    void StartMatch()
    {
        LoadBaseScene();
        game = GameManager::Instance();
        teams = TeamManager::Instance();
        ASSERT_TRUE(StepUntil([&] { return prepares > 0; }));
        ASSERT_TRUE(game->CurrentMatch()->TryGetMode(mode));
        mine = PlayerCharacter::Local()->GetSceneObject().GetComponent<TeamMember>()->Team();
        for (const TeamCharacters& t : teams->CharacterMap()) {
            if (t.team != mine) {
                theirs = t.team;
            }
        }
        log.clear();
    }

    void Equip() { EventHandler::Execute(RoundEvents::OnPlayerEquipRoundWeapon); }
    // The HUD's countdown reaching its end (first the round's time, then the pause).
    void CountdownEnds() { round->OnTimeEnded.Invoke(); }

    std::vector<BaseCharacter*> Members(const TeamData* team) const
    {
        std::vector<BaseCharacter*> out;
        for (const auto& ref : *teams->GetTeamCharacters(team)) {
            out.push_back(ref->Character());
        }
        return out;
    }
    static void Kill(BaseCharacter* c)
    {
        c->Health()->ApplyDamage(1000, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    }
    void KillAll(const TeamData* team)
    {
        for (BaseCharacter* c : Members(team)) {
            if (c != PlayerCharacter::Local()) {
                Kill(c);
            }
        }
    }
    // One round won by `winner` through elimination, pause included.
    void PlayRoundWonBy(const TeamData* winner)
    {
        Equip();
        if (winner == mine) {
            KillAll(theirs);
        } else {
            Kill(PlayerCharacter::Local());
        }
        if (mode->CurrentRound()) {
            CountdownEnds();
        }
    }

    GameManager* game = nullptr;
    TeamManager* teams = nullptr;
    RoundMode* mode = nullptr;
    const TeamData* mine = nullptr;
    const TeamData* theirs = nullptr;
    std::shared_ptr<Round> round;
    std::vector<std::string> log;
    int prepares = 0;
    std::vector<GameFinish> outcomes;

    std::function<void()> onPrepare = [this] {
        ++prepares;
        log.push_back("prepare");
    };
    std::function<void(const std::shared_ptr<Round>&)> onStarted = [this](const std::shared_ptr<Round>& r) {
        round = r;
        log.push_back(fmt::format("started {}", r->Index));
    };
    std::function<void(const std::shared_ptr<Round>&)> onEnded = [this](const std::shared_ptr<Round>& r) {
        log.push_back(fmt::format("ended {} {}", r->Index, static_cast<int>(r->Result)));
    };
    std::function<void(const std::shared_ptr<Round>&)> onFinished = [this](const std::shared_ptr<Round>& r) {
        log.push_back(fmt::format("finished {}", r->Index));
    };
    std::function<void()> onRespawned = [this] { log.push_back("respawned"); };
    std::function<void(bool)> onPaused = [this](bool paused) { log.push_back(paused ? "paused" : "unpaused"); };
    std::function<void(GameFinish)> onGameFinished = [this](GameFinish outcome) {
        outcomes.push_back(outcome);
        log.push_back(fmt::format("game {}", static_cast<int>(outcome)));
    };
};

using Log = std::vector<std::string>;
constexpr int Win = static_cast<int>(GameFinish::Win);
constexpr int Lose = static_cast<int>(GameFinish::Lose);
constexpr int Draw = static_cast<int>(GameFinish::Draw);

} // namespace

TEST_F(RoundModeTest, ATimeOutIsADrawThatGivesEveryTeamAPoint)
{
    StartMatch();
    EXPECT_EQ(mode->GetScore(mine), 0);
    EXPECT_EQ(mode->GetScore(theirs), 0);
    EXPECT_EQ(mode->GetScore(nullptr), -1);

    Equip();
    ASSERT_TRUE(round);
    EXPECT_EQ(round->Index, 1);
    EXPECT_EQ(round->Time, 30);
    EXPECT_EQ(round->AfterRoundTime, 5);
    CountdownEnds();
    EXPECT_EQ(round->Result, GameFinish::Draw);
    EXPECT_EQ(mode->GetScore(mine), 1);
    EXPECT_EQ(mode->GetScore(theirs), 1);
    CountdownEnds();   // the pause
    // (The team manager subscribed after this test's recorder, so it hears "OnRoundFinished"
    // first and its "OnCharactersRespawned" is logged before the recorder's "finished".)
    EXPECT_EQ(log, (Log{"unpaused", "started 1", fmt::format("ended 1 {}", Draw), "paused", "respawned", "finished 1",
                        "prepare"}));
    EXPECT_TRUE(game->CurrentMatch()->IsActive() == false);

    Equip();
    EXPECT_EQ(round->Index, 2);
    EXPECT_TRUE(game->CurrentMatch()->IsActive());
}

TEST_F(RoundModeTest, ThePlayersDeathLosesTheRoundAtOnceAndTheLastEnemysWinsIt)
{
    StartMatch();
    Equip();
    std::vector<BaseCharacter*> friends = Members(mine);
    ASSERT_GE(friends.size(), 3u);
    Kill(PlayerCharacter::Local());   // teammates are still alive
    EXPECT_EQ(round->Result, GameFinish::Lose);
    EXPECT_EQ(mode->GetScore(theirs), 1);
    EXPECT_EQ(mode->GetScore(mine), 0);
    CountdownEnds();

    Equip();
    std::vector<BaseCharacter*> enemies = Members(theirs);
    for (std::size_t i = 0; i + 1 < enemies.size(); ++i) {
        Kill(enemies[i]);
        EXPECT_EQ(round->Result, GameFinish::None);
    }
    Kill(enemies.back());
    EXPECT_EQ(round->Result, GameFinish::Win);
    EXPECT_EQ(mode->GetScore(mine), 1);
    EXPECT_EQ(mode->GetScore(theirs), 1);
}

TEST_F(RoundModeTest, EveryTeamOutInOneCheckIsADraw)
{
    StartMatch();
    Equip();
    std::vector<BaseCharacter*> enemies = Members(theirs);
    for (std::size_t i = 0; i + 1 < enemies.size(); ++i) {
        Kill(enemies[i]);
    }
    // When the last enemy falls, the player falls with it before the mode hears of the enemy:
    // the player's death is checked with both teams already out.
    auto killPlayer = [](const DamageData&) { Kill(PlayerCharacter::Local()); };
    EventHandler::Subscribe(Corekit::EventScope(enemies.back()->GetSceneObject()), CharacterEvents::OnCharacterDeath,
                            Delegate<DamageData>::FromCallable(killPlayer));
    Kill(enemies.back());
    EXPECT_EQ(round->Result, GameFinish::Draw);
    EXPECT_EQ(mode->GetScore(mine), 1);
    EXPECT_EQ(mode->GetScore(theirs), 1);
    EXPECT_EQ(RoundMode::TotalRoundsPlayed(), 1);   // decided once
}

TEST_F(RoundModeTest, DeathsAndLateCountdownsDuringThePauseChangeNothing)
{
    StartMatch();
    Equip();
    Kill(PlayerCharacter::Local());
    ASSERT_EQ(round->Result, GameFinish::Lose);
    log.clear();
    KillAll(theirs);   // the pause: deaths do not count
    EXPECT_EQ(round->Result, GameFinish::Lose);
    EXPECT_EQ(mode->GetScore(mine), 0);
    EXPECT_EQ(mode->GetScore(theirs), 1);
    EXPECT_TRUE(log.empty());

    CountdownEnds();   // ends the pause, once
    CountdownEnds();   // nothing left to end
    EXPECT_EQ(log, (Log{"paused", "respawned", "finished 1", "prepare"}));
    // Everybody stands again for the next round.
    for (const TeamCharacters& t : teams->CharacterMap()) {
        for (const auto& ref : t.characters) {
            EXPECT_TRUE(ref->Character()->Health()->IsAlive());
            EXPECT_EQ(ref->Character()->Health()->CurrentHealth(), 100);
        }
    }
}

TEST_F(RoundModeTest, TheFirstTeamToTheRoundCountDecidesAtTheNextPass)
{
    struct Case {
        const char* name;
        std::vector<bool> playerWins;   // rounds in order; the last one decides
        GameFinish outcome;
    };
    const Case cases[] = {
        {"3 to 1", {true, false, true, true}, GameFinish::Win},
        {"1 to 3", {false, true, false, false}, GameFinish::Lose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (game) {
            game->Restart();
            prepares = 0;
            ASSERT_TRUE(StepUntil([&] { return prepares > 0; }));
            ASSERT_TRUE(game->CurrentMatch()->TryGetMode(mode));
            mine = PlayerCharacter::Local()->GetSceneObject().GetComponent<TeamMember>()->Team();
            theirs = teams->CharacterMap()[0].team == mine ? teams->CharacterMap()[1].team : teams->CharacterMap()[0].team;
        } else {
            StartMatch();
        }
        outcomes.clear();
        for (std::size_t i = 0; i + 1 < c.playerWins.size(); ++i) {
            PlayRoundWonBy(c.playerWins[i] ? mine : theirs);
        }
        log.clear();
        Equip();
        const int roundsBefore = RoundMode::TotalRoundsPlayed();
        if (c.playerWins.back()) {
            KillAll(theirs);
        } else {
            Kill(PlayerCharacter::Local());
        }
        EXPECT_EQ(RoundMode::TotalRoundsPlayed(), roundsBefore + 1);
        EXPECT_EQ(mode->CurrentRound(), nullptr);
        EXPECT_TRUE(outcomes.empty());   // not yet: at the scheduler's next pass
        StepFrames(1);
        EXPECT_EQ(outcomes, (std::vector<GameFinish>{c.outcome}));
        // No "OnRoundEnded" for the deciding round; the game result (the team manager's respawn
        // heard first, as above), then the pause.
        EXPECT_EQ(log, (Log{"unpaused", fmt::format("started {}", c.playerWins.size()), "respawned",
                            fmt::format("game {}", static_cast<int>(c.outcome)), "paused"}));
        // A countdown that still ends afterwards starts nothing.
        CountdownEnds();
        StepFrames(2);
        EXPECT_EQ(prepares, static_cast<int>(c.playerWins.size()));
    }
}

TEST_F(RoundModeTest, BothTeamsReachingTheCountTogetherIsADraw)
{
    StartMatch();
    for (int i = 0; i < 3; ++i) {
        Equip();
        CountdownEnds();   // time out
        if (mode->CurrentRound()) {
            CountdownEnds();
        }
    }
    EXPECT_TRUE(outcomes.empty());
    StepFrames(1);
    EXPECT_EQ(outcomes, (std::vector<GameFinish>{GameFinish::Draw}));
    EXPECT_EQ(mode->GetScore(mine), 3);
    EXPECT_EQ(mode->GetScore(theirs), 3);
}

TEST_F(RoundModeTest, InterstitialsComeAtEveryOtherDecidedRoundButNeverFirst)
{
    CountingPresenter ads;
    StartMatch();
    EXPECT_EQ(ads.shown, 0);   // first preparation of the match
    std::vector<int> shownAfterRound;
    for (int i = 0; i < 2; ++i) {
        Equip();
        CountdownEnds();
        CountdownEnds();   // the next preparation
        shownAfterRound.push_back(ads.shown);
    }
    // Decided rounds 1 (odd: none), 2 (even: one).
    EXPECT_EQ(shownAfterRound, (std::vector<int>{0, 1}));

    // The count goes on across matches; a new match's first preparation still shows none.
    game->Restart();
    prepares = 0;
    ASSERT_TRUE(StepUntil([&] { return prepares > 0; }));
    EXPECT_EQ(ads.shown, 1);
    EXPECT_EQ(RoundMode::TotalRoundsPlayed(), 2);
    ASSERT_TRUE(game->CurrentMatch()->TryGetMode(mode));
    Equip();
    EXPECT_EQ(round->Index, 1);   // every match counts its rounds from 1
    CountdownEnds();
    CountdownEnds();   // third decided round: odd
    EXPECT_EQ(ads.shown, 1);
    Equip();
    CountdownEnds();
    if (mode->CurrentRound()) {
        CountdownEnds();   // fourth: even
    }
    EXPECT_EQ(ads.shown, 2);
}

TEST_F(RoundModeTest, MatchEndForgetsTheRoundAndStopsCountingDeaths)
{
    StartMatch();
    Equip();
    std::shared_ptr<Round> playing = round;
    game->EndMatch();
    EXPECT_EQ(mode->CurrentRound(), nullptr);
    EXPECT_EQ(playing->Result, GameFinish::None);
    StepFrames(1);
    EXPECT_EQ(world.FindFirstObjectOfType<RoundMode>(), nullptr);
}

TEST_F(RoundModeTest, DataOfAnotherKindCannotStartAMatch)
{
    Engine::Log::ScopedCapture capture;
    BaseModeData other;
    auto& lone = world.CreateObject("Mode").AddComponent<RoundMode>();
    lone.Initialize(&other);
    EXPECT_EQ(lone.Data(), &other);
    EXPECT_EQ(lone.RoundData(), nullptr);

    EventHandler::Execute(Events::OnMatchStarted);
    StepFrames(2);
    EXPECT_EQ(prepares, 0);   // no teams, no scores, no rounds
    EXPECT_EQ(lone.GetScore(nullptr), -1);
    EXPECT_EQ(capture.Count("cannot start a match"), 1u);
}

TEST_F(RoundModeTest, ARoundNobodyHoldsIsReusedAsNewAndOneStillHeldIsNot)
{
    StartMatch();
    PlayRoundWonBy(theirs);   // round 1: lost, with its pause
    std::shared_ptr<Round> kept = round;   // as a HUD that still shows round 1
    PlayRoundWonBy(mine);     // round 2
    const Round* second = round.get();
    PlayRoundWonBy(mine);     // round 3: round 1 is still held, round 2 was the last
    EXPECT_NE(round.get(), kept.get()) << "a round still held is not handed out again";
    EXPECT_NE(round.get(), second);
    const Round* first = kept.get();
    kept.reset();
    round.reset();
    Equip();                  // round 4
    ASSERT_TRUE(round);
    EXPECT_EQ(round.get(), first) << "a kept round nobody holds is reused";
    EXPECT_EQ(round->Index, 4);
    EXPECT_EQ(round->Result, GameFinish::None);
    // Only this round's own countdown listener: the time out ends it as a draw, once.
    CountdownEnds();
    EXPECT_EQ(round->Result, GameFinish::Draw);
    EXPECT_EQ(mode->GetScore(mine), 3);
    EXPECT_EQ(mode->GetScore(theirs), 2);
}
