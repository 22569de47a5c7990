#pragma once
// NavigationSystem: owns the installed navigation meshes, bakes a mesh for every map scene
// while it loads, and updates the navigation agents once per frame.
//
//   NavigationSystem navigation(world, &sceneManager);   // bakes scenes that carry NavMeshSettings
//   navigation.Install(NavMesh::Bake(input));            // or install a mesh by hand
//   Navigation::SamplePosition(point, hit, 2.0f, NavArea::AllAreas);
//
// Scene bake: on the loading thread, a scene whose objects carry a NavMeshSettings component is
// baked from its static solid colliders (no PhysicsBody above them, not triggers, enabled, on the
// settings' layers) and its OffMeshLink components; the result is installed on the main thread
// when the scene is activated and removed when the scene unloads. The newest installed mesh is
// the current one: agents and the Navigation:: queries use it. Given a folder of meshes baked
// ahead (the build's fivefold-navbake writes "<folder>/<scene name>.navmesh"), the bake reads
// the scene's file instead, and bakes only when it is missing, stale or corrupt (NavMeshFile.h).
#include "engine/core/EngineSystem.h"
#include "engine/navigation/NavMesh.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class World;
class Scene;
class SceneManager;
struct SceneBuild;
class SceneObject;
class NavigationAgent;
class NavMeshSettings;
class TypeRegistry;

class NavigationSystem final : public EngineSystem {
public:
    static constexpr const char* BuildProduct = "navmesh";

    explicit NavigationSystem(World& world, SceneManager* scenes = nullptr, std::string bakedFolder = {});
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    static NavigationSystem* TryCurrent();

    // Makes `mesh` current (owner: the scene it belongs to, removed with it).
    void Install(std::shared_ptr<NavMesh> mesh, const Scene* owner = nullptr);
    void Remove(const NavMesh& mesh);
    NavMesh* GetNavMesh() const;   // the current one, or null

    int GetAgentCount() const { return static_cast<int>(m_agents.size()); }

    // EngineSystem
    void AfterUpdate(World& world) override;
    void OnSceneUnloading(World& world, Scene& scene) override;

    // Agents call these from OnEnable / OnDisable.
    void Register(NavigationAgent& agent);
    void Unregister(NavigationAgent& agent);

private:
    struct Installed {
        std::shared_ptr<NavMesh> mesh;
        const Scene* owner = nullptr;
    };
    struct Token {};

    void NotifyAgents();

    World& m_world;
    std::vector<Installed> m_meshes;
    std::vector<NavigationAgent*> m_agents;
    std::shared_ptr<Token> m_alive;   // activation steps hold a weak_ptr: they outlive us safely
    NavigationSystem* m_previous = nullptr;
};

// Reads a built (not yet live) hierarchy: the first NavMeshSettings decides the settings (null
// when there is none); every static solid collider and every off-mesh link under `roots` goes
// into `input`.
const NavMeshSettings* GatherBuildInput(const std::vector<std::unique_ptr<SceneObject>>& roots, NavMeshBuildInput& input);
// The same for live objects (tests, tools).
const NavMeshSettings* GatherBuildInput(const std::vector<SceneObject*>& roots, NavMeshBuildInput& input);

// Queries on the current mesh; without one they fail.
namespace Navigation {
NavMesh* CurrentMesh();
bool SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance, std::uint32_t areaMask = NavArea::AllAreas);
bool CalculatePath(const Vec3& from, const Vec3& to, std::uint32_t areaMask, NavMeshPath& path);
inline int GetAreaFromName(std::string_view name) { return NavMesh::GetAreaFromName(name); }
} // namespace Navigation

// The navigation components (NavMeshSettings, OffMeshLink, NavigationAgent).
void RegisterNavigationTypes(TypeRegistry& registry);

} // namespace Engine
