#include "src/game/Map.h"

#include "src/game/TeamSpawnData.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

namespace Game {

void Map::OnCreate()
{
    m_botPoints.clear();
    if (Engine::Transform* parent = m_BotPointParent.Get()) {
        std::vector<SpawnPoint*> points;
        parent->GetSceneObject().GetComponentsInChildren<SpawnPoint>(points, false);
        m_botPoints.assign(points.begin(), points.end());
    }

    m_teamSpawnDataMap.clear();
    for (const Engine::Ref<TeamSpawnData>& ref : m_TeamSpawnDatas) {
        TeamSpawnData* area = ref.Get();
        if (!area) {
            continue;
        }
        const TeamData* team = area->Team();
        if (GetTeamSpawnData(team)) {
            Engine::Log::Error("Map '{}': team {} has more than one spawn area; the first one is used",
                               GetSceneObject().GetName(), team ? team->DisplayName() : std::string("(none)"));
            continue;
        }
        m_teamSpawnDataMap.emplace_back(team, ref);
    }
}

TeamSpawnData* Map::GetTeamSpawnData(const TeamData* team) const
{
    for (const auto& [key, area] : m_teamSpawnDataMap) {
        if (key == team) {
            return area.Get();
        }
    }
    return nullptr;
}

} // namespace Game
