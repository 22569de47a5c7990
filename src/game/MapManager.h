#pragma once
// MapManager: the list of maps, the one to play next, and the loading of its scene.
//
//   MapManager::Instance()->StartMap(Corekit::Bind<&GameManager::OnMapReady>(this));
//   MapManager::Instance()->OnMapCompleted();       // the map after the one played, saved
//   MapManager::Instance()->SetMap(chosen);         // the selection screen; saved at the next move
//
// StartMap loads the current map's scene additively (unloading the previous map scene first
// when it is another one), makes it the active scene, finds its Map and then calls back. A map
// whose scene is already loaded calls back at once, in the same frame, and keeps the scene as
// it is. At most one map scene is loaded at a time; the base scene stays.
//
// One load at a time: StartMap while a load runs replaces the request that load serves. When it
// ends, the latest request's map is loaded next (at once when it is the scene just loaded) and
// only the latest callback is called; the callbacks it replaced never are.
#include "src/core/Delegate.h"
#include "src/core/Singleton.h"
#include "src/game/Map.h"

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
struct SceneLoadOperation;
}

namespace Game {

class MapManager final : public Corekit::Singleton<MapManager> {
public:
    // Every map asset under "Maps/", in the asset store's order (loaded on first use).
    const std::vector<const MapData*>& Maps();
    const MapData* GetMapDataByIndex(int index);
    void SetMap(const MapData* map) { m_currentMapData = map; }
    const MapData* CurrentMapData() const { return m_currentMapData; }
    // The Map of the last loaded map scene (null before one is loaded, or when it had none).
    Map* CurrentMap() const { return m_currentMap.Get(); }
    // A map scene is loading or unloading for a StartMap that has not called back yet.
    bool IsLoading() const { return m_loading; }
    // Some StartMap of this run ended without a map (no maps, a scene that failed, no Map in it).
    bool HasMapLoadFailed() const { return m_loadFailed; }

    // Loads the current map (the first map when none is current) and calls `onLoaded`.
    void StartMap(Corekit::Delegate<> onLoaded);
    // Makes the map after the current one (the one just played; without one, the map after the
    // saved index) current and saves its index, wrapping after the last map and going to 0 from
    // an index that names no map.
    void OnMapCompleted();

    // A run that plays one map only (the command line's --map): every match starts on the map
    // of this asset name ("Courtyard"), the progression neither moves nor is saved. Empty: the
    // saved progression. Set before the manager is created.
    static void PinMap(std::string assetName) { s_pinnedMapName = std::move(assetName); }
    static const std::string& PinnedMapName() { return s_pinnedMapName; }
    // The map asset of that name, or null.
    const MapData* FindMap(const std::string& assetName);

    void OnCreate() override;
    void OnDisable() override;

private:
    Engine::Routine LoadMap();
    Engine::Routine LoadSceneAsync(std::string sceneName);
    Engine::Routine UnloadSceneAsync(std::string sceneName);

    std::vector<const MapData*> m_maps;
    bool m_mapsLoaded = false;
    const MapData* m_currentMapData = nullptr;
    Engine::Ref<Map> m_currentMap;
    std::shared_ptr<Engine::SceneLoadOperation> m_sceneOperation;
    std::string m_lastLoadedSceneName;
    const MapData* m_requestedMap = nullptr;   // the map of the latest StartMap
    Corekit::Delegate<> m_onLoaded;            // and its callback
    bool m_loading = false;
    bool m_loadFailed = false;
    static inline std::string s_pinnedMapName;
};

} // namespace Game
