#pragma once
// GameManager: starts the game when the first scene runs and drives the match lifecycle.
//
//   Idle --StartGame--> loading the map --map loaded--> spawning (GameMatch built, mode cloned,
//   characters created one per frame) --all spawned--> running --EndGame/EndMatch--> Idle
//
//   GameManager::Instance()->StartGame();     // before its first frame it does this by itself
//   GameManager::Instance()->Restart();       // same map
//   GameManager::Instance()->OnPlayerWin();   // next map of the progression (saved), new match
//   GameManager::Instance()->EndGame();       // back to idle (the exit button)
//
// Events: "OnMatchWillStart" when a start begins, "OnCharactersSpawned" when every character
// exists (the team manager then builds the teams and raises "OnMatchStarted"), "OnMatchEnded"
// when a match is discarded (characters despawn themselves).
//
// StartGame does nothing while a match exists or while a start is already loading its map;
// EndGame during that load cancels the start, and a start made after it is served by the load
// still in flight (the map manager never runs two).
#include "src/core/Singleton.h"
#include "src/game/GameMatch.h"
#include "src/game/NetworkManager.h"

#include "engine/data/Template.h"

#include <memory>
#include <string_view>

namespace Game {

class GameData;
class RoundModeData;

class GameManager final : public Corekit::Singleton<GameManager> {
public:
    Engine::TemplateRef m_NetworkTemplate;   // the NetworkManager, cloned once on creation

    GameMatch* CurrentMatch() const { return m_currentMatch.get(); }
    // The round-mode data in use ("Modes/Round"; null with a log line when it is missing).
    const RoundModeData* ModeData() const { return m_modeData; }
    static const Game::GameData* GameData();

    void StartGame();
    void StartMatch(const Controller::Network::NetworkMatch& match);
    // Stops the manager's routines (a spawn in progress too), then EndMatch.
    void EndGame();
    void EndMatch();
    void Restart();
    void OnPlayerWin();
    void OnPlayerLose();

    // Actor 0 the player, then bots up to team size x number of teams.
    Controller::Network::NetworkMatch GenerateDebugNetworkMatch() const;

    // Low-end when the memory is known and at most 2 GB, or (on a device) when the API level
    // after the first "-" of the OS description lies in 1..23.
    static bool IsLowEndDevice();
    static bool IsLowEndDevice(long long systemMemoryMb, bool authoringEnvironment, std::string_view osDescription);

    // Handlers (public so that they can be bound).
    void OnMapReady();
    void OnCharactersSpawned();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void PrepareNetwork();
    // Seams: the UI manager's load screen is shown (progress 0) and hidden here once it exists.
    void ShowLoadScreen();
    void HideLoadScreen();

    std::unique_ptr<GameMatch> m_currentMatch;
    const RoundModeData* m_modeData = nullptr;
    const RoundModeData* m_debugMode = nullptr;
    bool m_startPending = false;
};

} // namespace Game
