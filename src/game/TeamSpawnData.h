#pragma once
// TeamSpawnData: a team's spawn area in a map scene: its spawn points (every SpawnPoint at or
// below this node on an active object, in hierarchy order, found on first use) and the point
// where the camera stands when the match is decided.
#include "src/game/Map.h"
#include "src/game/TeamData.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

#include <vector>

namespace Game {

class TeamSpawnData : public Engine::Component {
public:
    Engine::AssetRef<TeamData> m_Team;
    Engine::Ref<Engine::Transform> m_FinishCameraPoint;

    const TeamData* Team() const { return m_Team.Get(); }
    Engine::Transform* CameraFinishPoint() const { return m_FinishCameraPoint.Get(); }
    const std::vector<Engine::Ref<SpawnPoint>>& SpawnPoints();

private:
    std::vector<Engine::Ref<SpawnPoint>> m_spawnPoints;
    bool m_spawnPointsFound = false;
};

} // namespace Game
