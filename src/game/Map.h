#pragma once
// Maps: the data asset that names a map's scene, and the components placed in that scene.
//
//   MapData (asset under "Maps/")   title, icon, progression index, scene name
//   Map (one per map scene)         the team spawn areas and the bot points
//   SpawnPoint                      a place and facing (position and forward of its node)
//   Waypoint                        a marker for map authors; no code reads it
//
//   const TeamSpawnData* area = map->GetTeamSpawnData(team);
//   for (SpawnPoint* p : map->BotPoints()) ...
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Game {

class TeamData;
class TeamSpawnData;

// Scene roles (kept for the authoring tools; no code reads it).
enum class SceneDefs : std::uint8_t { LAUNCH = 0, MENU = 1, GAME = 2 };

class MapData : public Engine::DataAsset {
public:
    std::string m_Icon;        // picture in the map selection (image under the asset root)
    std::string m_Title;
    int m_Index = 0;           // position in the progression: 0, 1, 2, ...
    std::string m_SceneName;   // the scene that holds the map ("Maps/Harbour")

    const std::string& Icon() const { return m_Icon; }
    const std::string& Title() const { return m_Title; }
    int Index() const { return m_Index; }
    const std::string& SceneName() const { return m_SceneName; }
};

class SpawnPoint : public Engine::Component {
public:
    Engine::Color m_Color = Engine::Color::Red;   // authoring view only
};

class Waypoint : public Engine::Component {};

// Every SpawnPoint at or below `root` whose object and ancestors up to `root` are active, in
// hierarchy order (appended). Reads the objects' own flags, so it also works while a scene is
// still coming to life.
void CollectActiveSpawnPoints(const Engine::Transform& root, std::vector<Engine::Ref<SpawnPoint>>& out);

class Map : public Engine::Component {
public:
    std::vector<Engine::Ref<TeamSpawnData>> m_TeamSpawnDatas;   // one spawn area per team
    Engine::Ref<Engine::Transform> m_BotPointParent;

    // Spawn areas by team, in authored order (built on creation).
    const std::vector<std::pair<const TeamData*, Engine::Ref<TeamSpawnData>>>& TeamSpawnDataMap() const
    {
        return m_teamSpawnDataMap;
    }
    TeamSpawnData* GetTeamSpawnData(const TeamData* team) const;
    // Every spawn point on an active object at or below the bot point parent, in hierarchy order.
    const std::vector<Engine::Ref<SpawnPoint>>& BotPoints() const { return m_botPoints; }

    void OnCreate() override;

private:
    std::vector<std::pair<const TeamData*, Engine::Ref<TeamSpawnData>>> m_teamSpawnDataMap;
    std::vector<Engine::Ref<SpawnPoint>> m_botPoints;
};

} // namespace Game
