#include "src/game/TeamSpawnData.h"

#include "engine/core/SceneObject.h"

namespace Game {

const std::vector<Engine::Ref<SpawnPoint>>& TeamSpawnData::SpawnPoints()
{
    if (!m_spawnPointsFound) {
        m_spawnPointsFound = true;
        std::vector<SpawnPoint*> points;
        GetSceneObject().GetComponentsInChildren<SpawnPoint>(points, false);
        m_spawnPoints.assign(points.begin(), points.end());
    }
    return m_spawnPoints;
}

} // namespace Game
