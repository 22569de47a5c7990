/*
 * Tracks the game with two members: m_startPending while a map loads and m_currentMatch while a
 * match exists. StartGame hands OnMapReady to the map manager, and OnMapReady asks the network
 * manager for a match. StartMatch builds the GameMatch, whose spawn event returns to
 * OnCharactersSpawned, is passed on to the global bus and ends the load screen. Restart, a win and
 * a loss all go through EndGame.
 */
#include "src/game/GameManager.h"
#include "src/game/LoadScreenPresenter.h"

#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"
#include "src/game/GameData.h"
#include "src/game/MapManager.h"
#include "src/game/RoundMode.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"

#include <cctype>
#include <charconv>
#include <string>

namespace Game {

using Controller::Events;
using Controller::Network::NetworkActor;
using Controller::Network::NetworkManager;
using Controller::Network::NetworkMatch;
using Corekit::Bind;
using Corekit::EventHandler;

void GameManager::OnCreate()
{
    Singleton::OnCreate();
    m_debugMode = Engine::AssetStore::Main().Load<RoundModeData>("Modes/Round");
    if (!m_debugMode) {
        Engine::Log::Error("GameManager: the round-mode data \"Modes/Round\" is missing");
    }
    // ModeData returns this pointer, so it stays null when the load above failed.
    m_modeData = m_debugMode;
    PrepareNetwork();
}

void GameManager::OnStart()
{
    StartGame();
}

void GameManager::OnDestroy()
{
    // The match was built with a reference to this manager, so it is destroyed before the
    // singleton is torn down.
    m_currentMatch.reset();
    Singleton::OnDestroy();
}

void GameManager::PrepareNetwork()
{
    const Engine::SceneObject* original = m_NetworkTemplate.Get();
    if (!original) {
        Engine::Log::Error("GameManager: no network template (m_NetworkTemplate)");
        return;
    }
    Engine::World::Current().Instantiate(*original);
}

const GameData* GameManager::GameData()
{
    return GameData::Main();
}

void GameManager::ShowLoadScreen()
{
    if (ILoadScreenPresenter* presenter = ILoadScreenPresenter::Current()) {
        presenter->ShowLoadScreen(true);
    }
}

void GameManager::HideLoadScreen()
{
    if (ILoadScreenPresenter* presenter = ILoadScreenPresenter::Current()) {
        presenter->ShowLoadScreen(false);
    }
}

void GameManager::StartGame()
{
    if (m_currentMatch || m_startPending) {
        return;
    }
    // Set before the map is requested, because OnMapReady returns at once when the flag is clear,
    // and without a map manager it is called directly below.
    m_startPending = true;
    ShowLoadScreen();
    EventHandler::Execute(Events::OnMatchWillStart);
    if (MapManager* maps = MapManager::Instance()) {
        maps->StartMap(Bind<&GameManager::OnMapReady>(this));
    } else {
        OnMapReady();
    }
}

void GameManager::OnMapReady()
{
    if (!m_startPending) {
        return;   // the start was cancelled while the map loaded
    }
    m_startPending = false;
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
        Engine::Log::Error("GameManager: there is no network manager; no match starts");
        // No match will follow to raise the spawn event, so the load screen is taken away here.
        HideLoadScreen();
        return;
    }
    network->StartNetworkMatch(GenerateDebugNetworkMatch());
}

NetworkMatch GameManager::GenerateDebugNetworkMatch() const
{
    NetworkMatch match;
    match.Actors.push_back(NetworkActor{0, false});
    if (!m_debugMode) {
        return match;
    }
    match.ModeIndex = m_debugMode->Index();
    // The player counts towards the total: a team size of 5 with 2 teams gives 10, so bots get ids
    // 1 to 9. Without mode data the match holds the player alone.
    const int count = m_debugMode->TeamSize() * static_cast<int>(m_debugMode->m_Teams.size());
    for (int id = 1; id < count; ++id) {
        match.Actors.push_back(NetworkActor{id, true});
    }
    return match;
}

void GameManager::StartMatch(const NetworkMatch& match)
{
    // Destroys the old match before the new one is constructed; assignment alone would build the
    // new one while the old still existed.
    m_currentMatch.reset();
    m_currentMatch = std::make_unique<GameMatch>(match, *this);
    m_currentMatch->OnCharactersSpawned.Add(Bind<&GameManager::OnCharactersSpawned>(this));
}

void GameManager::OnCharactersSpawned()
{
    if (m_currentMatch) {
        // Unbound after the first call, so one match announces its characters once.
        m_currentMatch->OnCharactersSpawned.Remove(Bind<&GameManager::OnCharactersSpawned>(this));
    }
    EventHandler::Execute(Events::OnCharactersSpawned);
    HideLoadScreen();
}

void GameManager::EndGame()
{
    Engine::StopAllRoutines(*this);
    if (m_startPending) {
        // The map load runs on and its callback finds nothing to start: nothing else would
        // take the load screen away.
        m_startPending = false;
        HideLoadScreen();
    }
    EndMatch();
}

void GameManager::EndMatch()
{
    // With no match there is nothing to clear and OnMatchEnded is not raised, so repeated calls
    // are harmless.
    if (!m_currentMatch) {
        return;
    }
    m_currentMatch->Clear();
    // Destroyed before the event, so that nothing of it hears the end of its own match.
    m_currentMatch.reset();
    EventHandler::Execute(Events::OnMatchEnded);
}

void GameManager::Restart()
{
    Engine::StopAllRoutines(*this);
    // StartGame refuses to run while a match or a pending start exists, so EndGame has to clear
    // both first.
    EndGame();
    StartGame();
}

void GameManager::OnPlayerWin()
{
    Engine::StopAllRoutines(*this);
    // The completion is reported before StartGame asks the map manager for a map, so that request
    // comes after the progression has been told.
    if (MapManager* maps = MapManager::Instance()) {
        maps->OnMapCompleted();
    }
    EndGame();
    StartGame();
}

// Unlike a win, a loss starts no new match and reports nothing to the map manager; the manager
// stays idle until StartGame is called.
void GameManager::OnPlayerLose()
{
    Engine::StopAllRoutines(*this);
    EndGame();
}

bool GameManager::IsLowEndDevice()
{
    return IsLowEndDevice(Engine::Device::SystemMemoryMB(), Engine::Device::IsAuthoringEnvironment(),
                          Engine::Device::OperatingSystem());
}

bool GameManager::IsLowEndDevice(long long systemMemoryMb, bool authoringEnvironment, std::string_view osDescription)
{
    // Zero or a negative size counts as unknown and falls through to the next tests. This check
    // comes first, so it applies in the authoring environment too.
    if (systemMemoryMb > 0 && systemMemoryMb <= 2048) {
        return true;
    }
    if (authoringEnvironment) {
        return false;
    }
    // The three characters after the first "-" (from the start when there is none; fewer when
    // the text ends sooner), white space around the number allowed.
    const std::size_t dash = osDescription.find('-');
    // With "API-23" the text becomes "23", which is low-end; "API-29 x" gives "29 ", trimmed to
    // 29, which is not.
    const std::size_t start = dash == std::string_view::npos ? 0 : dash + 1;
    std::string_view text = osDescription.substr(std::min(start, osDescription.size()), 3);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    // from_chars accepts no leading plus, so it is dropped by hand.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int apiLevel = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), apiLevel);
    // The whole remaining text must be a number: "7.1" stops at the dot and counts as not low-end.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    Engine::Log::Info("{}", apiLevel);
    return apiLevel >= 1 && apiLevel <= 23;
}

} // namespace Game
