/*
 * Finds a team area's spawn points on first use and keeps the list for later calls.
 */
#include "src/game/TeamSpawnData.h"

#include "engine/core/SceneObject.h"

namespace Game {

const std::vector<Engine::Ref<SpawnPoint>>& TeamSpawnData::SpawnPoints()
{
    if (!m_spawnPointsFound) {
        // A flag marks the search as done, so an area with no points is not searched again.
        m_spawnPointsFound = true;
        CollectActiveSpawnPoints(GetTransform(), m_spawnPoints);
    }
    return m_spawnPoints;
}

} // namespace Game
