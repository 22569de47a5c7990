#include "src/game/MapManager.h"

#include "src/game/SaveManager.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneManager.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <utility>

namespace Game {

void MapManager::OnCreate()
{
    Singleton::OnCreate();
    m_currentMapData = s_pinnedMapName.empty() ? GetMapDataByIndex(SaveManager::SavedMap()) : FindMap(s_pinnedMapName);
}

const MapData* MapManager::FindMap(const std::string& assetName)
{
    for (const MapData* map : Maps()) {
        if (map->GetName() == assetName) {
            return map;
        }
    }
    return nullptr;
}

const std::vector<const MapData*>& MapManager::Maps()
{
    if (!m_mapsLoaded) {
        m_mapsLoaded = true;
        m_maps = Engine::AssetStore::Main().LoadAll<MapData>("Maps/");
    }
    return m_maps;
}

const MapData* MapManager::GetMapDataByIndex(int index)
{
    for (const MapData* map : Maps()) {
        if (map->Index() == index) {
            return map;
        }
    }
    return nullptr;
}

void MapManager::OnMapCompleted()
{
    if (!s_pinnedMapName.empty()) {
        return;   // a one-map run replays its map and leaves the saved progression alone
    }
    // From the map just played, which the menu may have chosen away from the save; the save
    // counts only when no map is current.
    int saved = (m_currentMapData ? m_currentMapData->Index() : SaveManager::SavedMap()) + 1;
    // A stored index below 0 names no map either: without this it would take several moves on
    // to reach the progression again.
    if (saved < 0 || saved >= static_cast<int>(Maps().size())) {
        saved = 0;
    }
    SaveManager::SetSavedMap(saved);
    m_currentMapData = GetMapDataByIndex(saved);
}

void MapManager::StartMap(Corekit::Delegate<> onLoaded)
{
    if (!m_currentMapData && !Maps().empty()) {
        m_currentMapData = Maps().front();
    }
    if (!m_currentMapData) {
        Engine::Log::Error("There are no maps under \"Maps/\"; the match starts without one");
        m_loadFailed = true;
        onLoaded();
        return;
    }
    m_requestedMap = m_currentMapData;
    m_onLoaded = onLoaded;
    // A second routine would load the same scene twice, or two maps at once.
    if (!m_loading) {
        Engine::StartRoutine(*this, LoadMap());
    }
}

void MapManager::OnDisable()
{
    m_loading = false;   // disabling stopped the load routine
}

Engine::Routine MapManager::LoadMap()
{
    m_loading = true;
    std::string sceneName;
    do {
        // Read again after every load: a request made meanwhile may name another map.
        sceneName = m_requestedMap->SceneName();
        if (m_lastLoadedSceneName != sceneName) {
            if (!m_lastLoadedSceneName.empty()) {
                co_await Engine::StartRoutine(*this, UnloadSceneAsync(m_lastLoadedSceneName));
                m_lastLoadedSceneName.clear();
            }
            co_await Engine::StartRoutine(*this, LoadSceneAsync(sceneName));
        }
    } while (m_requestedMap->SceneName() != sceneName);
    m_loading = false;
    // Cleared before the call, which may start the next map already.
    std::exchange(m_onLoaded, nullptr)();
}

Engine::Routine MapManager::LoadSceneAsync(std::string sceneName)
{
    Engine::SceneManager* scenes = Engine::SceneManager::TryCurrent();
    if (!scenes) {
        Engine::Log::Error("Cannot load map scene '{}': there is no scene manager", sceneName);
        m_loadFailed = true;
        co_return;
    }
    m_sceneOperation = scenes->LoadSceneAsync(sceneName);
    const std::shared_ptr<Engine::SceneLoadOperation> op = m_sceneOperation;
    op->allowSceneActivation = false;
    while (!op->isDone && std::clamp(op->progress / 0.9f, 0.0f, 1.0f) < 1.0f) {
        co_await Engine::NextFrame();
    }
    co_await Engine::WaitSeconds(0.25f);
    op->allowSceneActivation = true;
    while (!op->isDone) {
        co_await Engine::NextFrame();
    }
    if (op->failed || !op->scene) {
        Engine::Log::Error("Map scene '{}' could not be loaded", sceneName);
        m_loadFailed = true;
        m_currentMap.Reset();
        co_return;
    }
    m_currentMap = Engine::World::Current().FindFirstObjectOfType<Map>();
    if (!m_currentMap) {
        Engine::Log::Error("Map scene '{}' has no Map component", sceneName);
        m_loadFailed = true;
    }
    scenes->SetActiveScene(*op->scene);
    m_lastLoadedSceneName = sceneName;
}

Engine::Routine MapManager::UnloadSceneAsync(std::string sceneName)
{
    Engine::SceneManager* scenes = Engine::SceneManager::TryCurrent();
    Engine::Scene* scene = scenes ? scenes->FindScene(sceneName) : nullptr;
    if (!scene) {
        co_return;
    }
    const std::shared_ptr<Engine::SceneUnloadOperation> op = scenes->UnloadSceneAsync(*scene);
    while (!op->isDone) {
        co_await Engine::NextFrame();
    }
    m_currentMap.Reset();
}

} // namespace Game
