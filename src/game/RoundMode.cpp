/*
 * Runs a match as a chain of events between the mode, the weapon selection and the HUD.
 * OnMatchStarted zeroes the scores and schedules the first preparation; OnPlayerEquipRoundWeapon
 * starts a round; a watched death or the round's OnTimeEnded leads to EndRound, which scores it
 * and either lets the pause run on to the next preparation or settles the match. m_currentRound
 * and its Result decide which calls still count, so late deaths are ignored. Initialize must have
 * stored round-mode data before the match starts. The mode lookup, asset checks and interstitial
 * registration are here too.
 */
#include "src/game/RoundMode.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CameraRig.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/MapManager.h"
#include "src/game/TeamManager.h"
#include "src/game/TeamSpawnData.h"

#include "engine/data/AssetStore.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace Game {

using Controller::CharacterEvents;
using Controller::Events;
using Controller::RoundEvents;
using Controller::Character::DamageData;
using Controller::Character::PlayerCharacter;
using Corekit::Bind;
using Corekit::EventHandler;
using Corekit::Scheduler;

namespace {
// Held outside the component because a new mode is cloned for each match, while this count runs on
// across matches.
int g_totalRoundsPlayed = 0;
constexpr std::size_t FightListenerRoom = 64;
constexpr std::size_t FightScopeRoom = 16;
IInterstitialPresenter* g_presenter = nullptr;

void CancelPending(Corekit::ScheduledEvent& event)
{
    if (event.IsPending()) {
        Scheduler::Cancel(event);
    }
    event = {};
}
} // namespace

// --- data --------------------------------------------------------------------------------------

const BaseModeData* BaseModeData::LoadMode(std::uint8_t index)
{
    for (const BaseModeData* mode : Engine::AssetStore::Main().LoadAll<BaseModeData>("Modes/")) {
        if (mode->Index() == index) {
            return mode;
        }
    }
    return nullptr;
}

void BaseModeData::Validate(std::vector<std::string>& problems) const
{
    const Engine::SceneObject* root = m_ModeTemplate.Get();
    if (!root) {
        problems.push_back("m_ModeTemplate: no mode template");
    } else if (!root->GetComponent<BaseMode>()) {
        problems.push_back("m_ModeTemplate: the template's root has no mode component");
    }
}

void RoundModeData::Validate(std::vector<std::string>& problems) const
{
    if (m_TeamSize < 1) {
        problems.push_back(fmt::format("m_TeamSize: {} places per team; a match needs at least 1", m_TeamSize));
    }
    if (m_Teams.empty()) {
        problems.push_back("m_Teams: no teams");
    }
    // Each entry is searched for only among those before it: with teams A, B, A the third is
    // reported, at index 2, and the first is not.
    for (std::size_t i = 0; i < m_Teams.size(); ++i) {
        if (!m_Teams[i]) {
            problems.push_back(fmt::format("m_Teams/{}: names no team", i));
        } else if (std::find(m_Teams.begin(), m_Teams.begin() + static_cast<std::ptrdiff_t>(i), m_Teams[i]) !=
                   m_Teams.begin() + static_cast<std::ptrdiff_t>(i)) {
            // Both entries would deal into one array and score twice.
            problems.push_back(fmt::format("m_Teams/{}: team {} is already listed", i, m_Teams[i]->DisplayName()));
        }
    }
}

std::vector<const TeamData*> RoundModeData::Teams() const
{
    std::vector<const TeamData*> teams;
    teams.reserve(m_Teams.size());
    for (const auto& ref : m_Teams) {
        if (ref) {
            teams.push_back(ref.Get());
        }
    }
    return teams;
}

IInterstitialPresenter* IInterstitialPresenter::Current() { return g_presenter; }
void IInterstitialPresenter::Register(IInterstitialPresenter* presenter) { g_presenter = presenter; }
void IInterstitialPresenter::Unregister(IInterstitialPresenter* presenter)
{
    // Only the presenter in place can remove itself, so an old one that goes away late does not
    // drop its successor.
    if (g_presenter == presenter) {
        g_presenter = nullptr;
    }
}

// --- RoundMode ---------------------------------------------------------------------------------

int RoundMode::TotalRoundsPlayed() { return g_totalRoundsPlayed; }
void RoundMode::ResetTotalRoundsPlayed() { g_totalRoundsPlayed = 0; }

void RoundMode::OnCreate()
{
    m_subscriptions.Add(Events::OnMatchStarted, Bind<&RoundMode::OnMatchStarted>(this));
    m_subscriptions.Add(Events::OnMatchEnded, Bind<&RoundMode::OnMatchEnded>(this));
    m_subscriptions.Add(RoundEvents::OnRoundPrepare, Bind<&RoundMode::OnRoundPrepare>(this));
    m_subscriptions.Add(RoundEvents::OnPlayerEquipRoundWeapon, Bind<&RoundMode::OnPlayerEquipRoundWeapon>(this));
}

void RoundMode::OnDestroy()
{
    // Whatever could still call back into this component is withdrawn: the bus handlers, the death
    // watches and both delayed calls.
    m_subscriptions.Clear();
    WatchDeaths(false);
    CancelPending(m_pendingPrepare);
    CancelPending(m_pendingGameEnd);
}

void RoundMode::Initialize(const BaseModeData* data)
{
    BaseMode::Initialize(data);
    // Data of another kind gives null here, which OnMatchStarted then refuses with a log line.
    m_roundModeData = dynamic_cast<const RoundModeData*>(data);
}

PlayerCharacter* RoundMode::Player() const
{
    return PlayerCharacter::Local();
}

int RoundMode::GetScore(const TeamData* team) const
{
    for (const auto& [key, points] : m_score) {
        if (key == team) {
            return points;
        }
    }
    return -1;
}

int* RoundMode::ScoreEntry(const TeamData* team)
{
    for (auto& [key, points] : m_score) {
        if (key == team) {
            return &points;
        }
    }
    return nullptr;
}

const TeamData* RoundMode::PlayerTeam() const
{
    PlayerCharacter* player = PlayerCharacter::Local();
    const TeamMember* member = player ? player->GetSceneObject().GetComponent<TeamMember>() : nullptr;
    return member ? member->Team() : nullptr;
}

void RoundMode::WatchDeaths(bool watch)
{
    // Starts from an empty list, so watching again does not bind a character twice. The list is
    // built from the teams as they stand at this moment: characters must be in their teams before
    // OnMatchStarted, and one added later is not watched.
    m_deathWatch.Clear();
    TeamManager* teams = watch ? TeamManager::Instance() : nullptr;
    if (!teams) {
        return;
    }
    for (const TeamCharacters& team : teams->CharacterMap()) {
        for (const Engine::Ref<RoundCharacter>& ref : team.characters) {
            if (RoundCharacter* character = ref.Get()) {
                m_deathWatch.Add(character->GetSceneObject(), CharacterEvents::OnCharacterDeath,
                                 Bind<&RoundMode::OnCharacterDeath>(this));
            }
        }
    }
}

void RoundMode::OnMatchStarted()
{
    if (!m_roundModeData) {
        Engine::Log::Error("The round mode cannot start a match: its data is not round-mode data");
        return;
    }
    // The scores are cleared here and not in OnMatchEnded, so GetScore still answers for a
    // finished match.
    m_score.clear();
    for (const TeamData* team : m_roundModeData->Teams()) {
        m_score.emplace_back(team, 0);
    }
    WatchDeaths(false);
    WatchDeaths(true);
    m_surviving.reserve(m_score.size());
    // A fight subscribes on characters beyond what a round's start does (reloads, falls, views).
    EventHandler::ReserveSpare(FightListenerRoom, FightScopeRoom);
    // Rounds in turn: the one just finished may still be held by the HUD; all made here.
    m_rounds.reserve(RoundsKept);
    while (m_rounds.size() < RoundsKept) {
        m_rounds.push_back(std::make_shared<Round>());
    }
    CancelPending(m_pendingPrepare);
    // Waiting a frame lets the other OnMatchStarted listeners finish before the preparation
    // begins.
    m_pendingPrepare = Scheduler::SkipFrame(Bind<&RoundMode::RaiseRoundPrepare>(this));
}

std::shared_ptr<Round> RoundMode::TakeRound()
{
    for (const std::shared_ptr<Round>& kept : m_rounds) {
        // A count of 1 means that only m_rounds holds it. If the HUD still holds the round the
        // count is higher, and resetting it would change the result under the HUD's hands.
        if (kept != m_currentRound && kept.use_count() == 1) {
            kept->OnTimeEnded.Clear();
            kept->Result = GameFinish::None;
            return kept;
        }
    }
    // Reached when no kept round is free. With m_rounds already full the new round is not kept and
    // is freed with its last holder.
    auto round = std::make_shared<Round>();
    if (m_rounds.size() < RoundsKept) {
        m_rounds.push_back(round);
    }
    return round;
}

void RoundMode::RaiseRoundPrepare()
{
    m_pendingPrepare = {};
    EventHandler::Execute(RoundEvents::OnRoundPrepare);
}

void RoundMode::OnMatchEnded()
{
    m_currentRound.reset();
    WatchDeaths(false);
    CancelPending(m_pendingPrepare);
    CancelPending(m_pendingGameEnd);
}

void RoundMode::OnRoundPrepare()
{
    IInterstitialPresenter* presenter = IInterstitialPresenter::Current();
    // No current round means the match's first preparation, which shows nothing. After that the
    // total over all matches decides: 2 and 4 show an interstitial, 1 and 3 do not.
    if (m_currentRound && g_totalRoundsPlayed % 2 == 0 && presenter) {
        presenter->ShowInterstitial();
    }
}

void RoundMode::OnPlayerEquipRoundWeapon()
{
    StartNewRound();
}

void RoundMode::StartNewRound()
{
    std::shared_ptr<Round> round = TakeRound();
    // The previous round is still current here and gives the number; once a match has ended it is
    // null, and counting restarts at 1.
    round->Index = m_currentRound ? m_currentRound->Index + 1 : 1;
    round->Time = m_RoundTime;
    round->AfterRoundTime = m_AfterRoundTime;
    round->OnTimeEnded.Add(Bind<&RoundMode::OnRoundTimeEnded>(this));
    // Set before the events go out, so a listener that asks CurrentRound() sees the new round.
    m_currentRound = round;
    EventHandler::Execute(Events::OnMatchPaused, false);
    EventHandler::Execute(RoundEvents::OnRoundStarted, round);
}

void RoundMode::OnCharacterDeath(const DamageData& /*damageData*/)
{
    // A death during the pause finds a Result already set and cannot score the round again.
    if (m_currentRound && m_currentRound->Result == GameFinish::None) {
        CheckAlive();
    }
}

void RoundMode::CheckAlive()
{
    TeamManager* teams = TeamManager::Instance();
    if (!m_currentRound || !m_roundModeData || !teams) {
        return;
    }
    std::vector<const TeamData*>& surviving = m_surviving;
    surviving.clear();
    // Begins with all scoring teams and strikes out the beaten ones. With teams A, B and C, losing
    // B leaves A and C as joint winners, since one elimination ends the round.
    for (const auto& [team, points] : m_score) {
        surviving.push_back(team);
    }
    bool eliminated = false;
    PlayerCharacter* player = PlayerCharacter::Local();
    for (const TeamCharacters& team : teams->CharacterMap()) {
        bool anyAlive = false;
        bool playerDown = false;
        for (const Engine::Ref<RoundCharacter>& ref : team.characters) {
            RoundCharacter* rc = ref.Get();
            Controller::Character::BaseCharacter* character = rc ? rc->Character() : nullptr;
            if (!character) {
                continue;
            }
            auto* health = character->Health();
            // A character without a health component counts as alive, so it keeps its team in.
            if (!health || health->IsAlive()) {
                anyAlive = true;
            } else if (character == player) {
                // The player's death takes the whole team out at once.
                playerDown = true;
                break;
            }
        }
        if (playerDown || !anyAlive) {
            std::erase(surviving, team.team);
            eliminated = true;
        }
    }
    if (eliminated) {
        EndRound(&surviving);
    }
}

void RoundMode::OnRoundTimeEnded()
{
    if (m_currentRound && m_currentRound->Result == GameFinish::None) {
        EndRound(nullptr);
    }
}

void RoundMode::EndRound(const std::vector<const TeamData*>* winners)
{
    std::shared_ptr<Round> round = m_currentRound;
    if (!round) {
        return;
    }
    // OnTimeEnded serves both countdowns; swapping the listener is what makes its next call mean
    // the end of the pause.
    round->OnTimeEnded.Remove(Bind<&RoundMode::OnRoundTimeEnded>(this));
    round->OnTimeEnded.Add(Bind<&RoundMode::OnAfterRoundTimeEnded>(this));

    if (winners && !winners->empty()) {
        const TeamData* playerTeam = PlayerTeam();
        const bool playerWon = std::find(winners->begin(), winners->end(), playerTeam) != winners->end();
        round->Result = playerWon ? GameFinish::Win : GameFinish::Lose;
        for (const TeamData* team : *winners) {
            if (int* points = ScoreEntry(team)) {
                ++*points;
            }
        }
    } else {
        for (auto& entry : m_score) {
            ++entry.second;
        }
        round->Result = GameFinish::Draw;
    }
    ++g_totalRoundsPlayed;

    // A draw can decide the match too: at 4 to 4 with m_RoundCount 5, it makes the score 5 to 5.
    const bool decided = std::any_of(m_score.begin(), m_score.end(),
                                     [this](const auto& entry) { return entry.second >= m_RoundCount; });
    if (decided) {
        // No pause follows a deciding round: a late countdown end must not start one.
        round->OnTimeEnded.Remove(Bind<&RoundMode::OnAfterRoundTimeEnded>(this));
        // With no current round, deaths that follow are ignored. The early return also means that
        // OnRoundEnded is not raised for a deciding round.
        m_currentRound.reset();
        OnLastRoundEnded();
        return;
    }
    EventHandler::Execute(RoundEvents::OnRoundEnded, round);
}

void RoundMode::OnAfterRoundTimeEnded()
{
    std::shared_ptr<Round> round = m_currentRound;
    if (!round) {
        return;
    }
    round->OnTimeEnded.Remove(Bind<&RoundMode::OnAfterRoundTimeEnded>(this));
    EventHandler::Execute(Events::OnMatchPaused, true);
    EventHandler::Execute(RoundEvents::OnRoundFinished, round);
    // m_currentRound stays set through the preparation: OnRoundPrepare tests it and StartNewRound
    // takes the next index from it.
    EventHandler::Execute(RoundEvents::OnRoundPrepare);
}

void RoundMode::OnLastRoundEnded()
{
    const TeamData* playerTeam = PlayerTeam();
    const int a = GetScore(playerTeam);
    GameFinish outcome = GameFinish::Win;
    for (const auto& [team, b] : m_score) {
        if (team == playerTeam) {
            continue;
        }
        // A higher score settles Lose at once, but an equal one must keep looking: with 4 for the
        // player and 4 and 5 for the others, Draw turns into Lose.
        if (b > a) {
            outcome = GameFinish::Lose;
            break;
        }
        if (b == a) {
            outcome = GameFinish::Draw;
        }
    }
    // The delayed call takes no arguments, so the outcome waits in a member until RaiseGameEnd
    // reads it.
    m_pendingOutcome = outcome;
    CancelPending(m_pendingGameEnd);
    m_pendingGameEnd = Scheduler::SkipFrame(Bind<&RoundMode::RaiseGameEnd>(this));
}

void RoundMode::RaiseGameEnd()
{
    m_pendingGameEnd = {};
    OnGameEnd(m_pendingOutcome);
}

void RoundMode::OnGameEnd(GameFinish outcome)
{
    EventHandler::Execute(Events::OnGameFinished, outcome);
    EventHandler::Execute(Events::OnMatchPaused, true);
    SetFinishCamera();
}

void RoundMode::SetFinishCamera()
{
    Controller::Character::ICameraRig* rig = Controller::Character::ICameraRig::Current();
    MapManager* maps = MapManager::Instance();
    Map* map = maps ? maps->CurrentMap() : nullptr;
    if (!rig || !map) {
        return;
    }
    TeamSpawnData* area = map->GetTeamSpawnData(PlayerTeam());
    // The finish view is optional: without a spawn area or a finish point the camera rig is not
    // called.
    if (Engine::Transform* point = area ? area->CameraFinishPoint() : nullptr) {
        rig->ShowFinishView(*point);
    }
}

} // namespace Game
