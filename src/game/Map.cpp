/*
 * Turns a map's authored references into the lists the game reads. OnCreate walks the tree under
 * the bot point parent to gather spawn points, then pairs each team with its area.
 * GetTeamSpawnData searches those pairs, and OnCreate uses it as well, to spot duplicates while
 * building.
 */
#include "src/game/Map.h"

#include "src/game/TeamSpawnData.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

namespace Game {

void CollectActiveSpawnPoints(const Engine::Transform& root, std::vector<Engine::Ref<SpawnPoint>>& out)
{
    const Engine::SceneObject& object = root.GetSceneObject();
    // Returning here skips the whole subtree, so an active child of an inactive object is not
    // collected.
    if (!object.IsActiveSelf()) {
        return;
    }
    std::vector<SpawnPoint*> own;
    object.GetComponents<SpawnPoint>(own);
    out.insert(out.end(), own.begin(), own.end());
    for (const Engine::Transform* child : root.GetChildren()) {
        CollectActiveSpawnPoints(*child, out);
    }
}

void Map::OnCreate()
{
    // The collector appends, so old entries must go first.
    m_botPoints.clear();
    if (Engine::Transform* parent = m_BotPointParent.Get()) {
        CollectActiveSpawnPoints(*parent, m_botPoints);
    }

    m_teamSpawnDataMap.clear();
    for (const Engine::Ref<TeamSpawnData>& ref : m_TeamSpawnDatas) {
        TeamSpawnData* area = ref.Get();
        if (!area) {
            continue;
        }
        const TeamData* team = area->Team();
        // With areas for red, blue and red again, the third is logged and skipped, leaving two
        // pairs.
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
