/*
 * Turns scene hierarchies into navigation meshes, keeps the installed meshes as a stack and drives
 * the agents that use them. During loading, a build step gathers colliders and links into a
 * NavMeshBuildInput and leaves the finished mesh in the build's products; the activation step
 * finds it there and passes it to Install. The last entry of m_meshes is the current mesh, and
 * agents are told when it changes. The Navigation queries and OffMeshLink::SetActivated reach that
 * same mesh through g_current.
 */
#include "engine/navigation/NavigationSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TypeRegistry.h"
#include "engine/navigation/NavMeshComponents.h"
#include "engine/navigation/NavMeshFile.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"

#include <algorithm>
#include <any>

namespace Engine {

namespace {

// The constructor sets this and the destructor puts the previous system back. Nested systems must
// therefore be destroyed in reverse order, since m_previous is a plain pointer.
NavigationSystem* g_current = nullptr;

// Collects one build input over one or more Walk calls. Colliders wait in their own list because
// the layer mask belongs to a settings component that the walk may reach after them.
struct Gatherer {
    explicit Gatherer(NavMeshBuildInput& in) : input(in) {}

    NavMeshBuildInput& input;
    // The first enabled one in walk order (parents before children) wins; later ones are ignored.
    const NavMeshSettings* settings = nullptr;
    std::vector<const Collider*> colliders;   // checked against the settings' layers at the end

    // `live`: objects in a scene know their own activation; built ones only their own flag.
    void Walk(const SceneObject& o, bool live, bool parentActive, bool bodyAbove)
    {
        // An inactive object ends the walk for its whole subtree. That is why the recursion can
        // pass true for parentActive: children are reached only below an active object.
        const bool active = live ? o.IsActiveInHierarchy() : (parentActive && o.IsActiveSelf());
        if (!active) {
            return;
        }
        // Done before the component loop, so a body also excludes colliders that precede it on the
        // same object. bodyAbove is passed by value, so the change reaches the children but not
        // the siblings. A disabled body excludes nothing.
        if (const PhysicsBody* body = o.GetComponent<PhysicsBody>(); body && body->IsEnabled()) {
            bodyAbove = true;   // it moves: not part of the static map
        }
        for (int i = 0; i < o.GetComponentCount(); ++i) {
            const Component& c = o.GetComponentAt(i);
            // Applies to settings too: a scene whose only NavMeshSettings is disabled counts as
            // having none.
            if (!c.IsEnabled()) {
                continue;
            }
            if (const auto* collider = dynamic_cast<const Collider*>(&c)) {
                if (!bodyAbove && !collider->IsTrigger()) {
                    colliders.push_back(collider);
                }
            } else if (const auto* link = dynamic_cast<const OffMeshLink*>(&c)) {
                // Links ignore bodyAbove: one below a moving body is still gathered, with the end
                // positions it has now.
                NavMeshLinkSource source;
                source.start = link->GetStartPosition();
                source.end = link->GetEndPosition();
                source.bidirectional = link->m_Bidirectional;
                source.kind = link->m_Kind;
                source.area = link->m_Area;
                // A deactivated link is recorded with its flag, not dropped, so that SetActivated
                // can look for it in the mesh later.
                source.activated = link->m_Activated;
                // The walk sees the hierarchy as const, while the source holds a mutable pointer;
                // gathering itself changes nothing on the link.
                source.link = const_cast<OffMeshLink*>(link);
                input.links.push_back(source);
            } else if (const auto* s = dynamic_cast<const NavMeshSettings*>(&c); s && !settings) {
                settings = s;
            }
        }
        for (const Transform* child : o.GetTransform().GetChildren()) {
            Walk(child->GetSceneObject(), live, true, bodyAbove);
        }
    }

    // Must run once, after the last root has been walked, when the settings are final. Without
    // settings the mask has all bits set and no layer is filtered out.
    void Finish()
    {
        const std::uint32_t layers = settings ? settings->m_LayerMask : 0xFFFFFFFFu;
        for (const Collider* collider : colliders) {
            if (LayerMask::Contains(layers, collider->GetLayer())) {
                // The shape is local and unscaled, so the matrix has to supply position, rotation
                // and scale.
                input.sources.push_back({collider->GetShape(), collider->GetTransform().GetLocalToWorld()});
            }
        }
    }
};

} // namespace

// Appends to `input` without clearing it. The returned pointer refers to a component inside
// `roots`, so use it only while those objects exist.
const NavMeshSettings* GatherBuildInput(const std::vector<std::unique_ptr<SceneObject>>& roots, NavMeshBuildInput& input)
{
    Gatherer gatherer(input);
    for (const auto& root : roots) {
        gatherer.Walk(*root, false, true, false);
    }
    gatherer.Finish();
    return gatherer.settings;
}

// Passing live = true makes each object answer for its whole parent chain, so a root below an
// inactive parent contributes nothing.
const NavMeshSettings* GatherBuildInput(const std::vector<SceneObject*>& roots, NavMeshBuildInput& input)
{
    Gatherer gatherer(input);
    for (const SceneObject* root : roots) {
        gatherer.Walk(*root, true, true, false);
    }
    gatherer.Finish();
    return gatherer.settings;
}

// --- system ----------------------------------------------------------------------------------

NavigationSystem::NavigationSystem(World& world, SceneManager* scenes, std::string bakedFolder)
    : m_world(world), m_alive(std::make_shared<Token>())
{
    m_previous = g_current;
    g_current = this;
    m_world.AddSystem(*this);
    if (scenes) {
        // Loading thread: the objects are built but not live; nothing here touches `this`.
        scenes->AddBuildStep([folder = std::move(bakedFolder)](SceneBuild& build) {
            NavMeshBuildInput input;
            const NavMeshSettings* settings = GatherBuildInput(build.roots, input);
            if (!settings) {
                return;   // not a map: nothing to walk on
            }
            // Only the settings are filled in here; sources and links are already in the input.
            input.settings = settings->ToBuildSettings();
            // The input is gathered even when a mesh file may exist, because LoadOrBake takes it
            // as well.
            std::shared_ptr<NavMesh> mesh = folder.empty() ? NavMesh::Bake(input)
                                                           : NavMeshFile::LoadOrBake(NavMeshFile::PathFor(folder, build.name), input);
            if (mesh) {
                // Stored as exactly std::shared_ptr<NavMesh>. The any_cast in the activation step
                // must name the same type, or it yields null and nothing is installed.
                build.products[BuildProduct] = std::move(mesh);
            }
        });
        // A weak copy, so that the step does not keep the token alive; it expires when the system
        // releases m_alive.
        std::weak_ptr<Token> alive = m_alive;
        scenes->AddActivationStep([this, alive](SceneBuild& build, Scene& scene) {
            // Has to come before any use of `this`, which may no longer exist.
            if (alive.expired()) {
                return;
            }
            const auto it = build.products.find(BuildProduct);
            if (it == build.products.end()) {
                return;
            }
            if (const auto* mesh = std::any_cast<std::shared_ptr<NavMesh>>(&it->second)) {
                // Naming the scene as owner lets OnSceneUnloading find this mesh again.
                Install(*mesh, &scene);
            }
        });
    }
}

// Agents are told first, while the system is still intact. OnSystemDestroyed must not call
// Unregister, which would alter m_agents during the loop.
NavigationSystem::~NavigationSystem()
{
    for (NavigationAgent* agent : m_agents) {
        agent->OnSystemDestroyed();
    }
    m_world.RemoveSystem(*this);
    if (g_current == this) {
        g_current = m_previous;
    }
}

NavigationSystem* NavigationSystem::TryCurrent() { return g_current; }

NavMesh* NavigationSystem::GetNavMesh() const { return m_meshes.empty() ? nullptr : m_meshes.back().mesh.get(); }

// A null mesh is ignored and leaves the current one in place.
void NavigationSystem::Install(std::shared_ptr<NavMesh> mesh, const Scene* owner)
{
    if (!mesh) {
        return;
    }
    m_meshes.push_back({std::move(mesh), owner});
    NotifyAgents();
}

// `mesh` may be freed by the erase, so it is used only for its address. With A then B installed,
// removing A leaves B current and agents hear nothing; removing B makes A current and they are
// notified.
void NavigationSystem::Remove(const NavMesh& mesh)
{
    const NavMesh* before = GetNavMesh();
    m_meshes.erase(std::remove_if(m_meshes.begin(), m_meshes.end(), [&](const Installed& m) { return m.mesh.get() == &mesh; }),
                   m_meshes.end());
    if (GetNavMesh() != before) {
        NotifyAgents();
    }
}

// Meshes installed without an owner hold null, which matches no scene, so they stay until Remove
// is called or the system is destroyed.
void NavigationSystem::OnSceneUnloading(World& /*world*/, Scene& scene)
{
    const NavMesh* before = GetNavMesh();
    m_meshes.erase(std::remove_if(m_meshes.begin(), m_meshes.end(), [&](const Installed& m) { return m.owner == &scene; }),
                   m_meshes.end());
    if (GetNavMesh() != before) {
        NotifyAgents();
    }
}

// OnMeshChanged receives null when no mesh is left. It must not register or unregister agents,
// since the loop holds iterators into m_agents.
void NavigationSystem::NotifyAgents()
{
    NavMesh* mesh = GetNavMesh();
    for (NavigationAgent* agent : m_agents) {
        agent->OnMeshChanged(mesh);
    }
}

// A repeated call adds no second entry, so the agent still ticks once per frame, but it is handed
// the current mesh again.
void NavigationSystem::Register(NavigationAgent& agent)
{
    if (std::find(m_agents.begin(), m_agents.end(), &agent) == m_agents.end()) {
        m_agents.push_back(&agent);
    }
    agent.OnMeshChanged(GetNavMesh());
}

void NavigationSystem::Unregister(NavigationAgent& agent)
{
    m_agents.erase(std::remove(m_agents.begin(), m_agents.end(), &agent), m_agents.end());
}

void NavigationSystem::AfterUpdate(World& /*world*/)
{
    const float dt = Time::DeltaTime();
    // Indexing and rereading the size let a Tick register another agent: a reallocation breaks no
    // iterator, and the newcomer is ticked in the same pass.
    for (std::size_t i = 0; i < m_agents.size(); ++i) {
        m_agents[i]->Tick(dt);
    }
}

// --- queries -----------------------------------------------------------------------------------

namespace Navigation {

NavMesh* CurrentMesh()
{
    NavigationSystem* system = NavigationSystem::TryCurrent();
    return system ? system->GetNavMesh() : nullptr;
}

bool SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance, std::uint32_t areaMask)
{
    if (NavMesh* mesh = CurrentMesh()) {
        return mesh->SamplePosition(point, hit, maxDistance, areaMask);
    }
    // Clears what an earlier query left in `hit`, so a failed call returns no stale result.
    hit = NavMeshHit{};
    return false;
}

bool CalculatePath(const Vec3& from, const Vec3& to, std::uint32_t areaMask, NavMeshPath& path)
{
    if (NavMesh* mesh = CurrentMesh()) {
        return mesh->CalculatePath(from, to, areaMask, path);
    }
    path.Clear();
    return false;
}

} // namespace Navigation

// --- components and registration ---------------------------------------------------------------

NavMeshBuildSettings NavMeshSettings::ToBuildSettings() const
{
    // m_LayerMask is left out because it has already done its work in Gatherer::Finish.
    NavMeshBuildSettings s;
    s.agentRadius = m_AgentRadius;
    s.agentHeight = m_AgentHeight;
    s.agentClimb = m_AgentClimb;
    s.agentSlope = m_AgentSlope;
    s.cellSize = m_CellSize;
    s.cellHeight = m_CellHeight;
    s.minRegionArea = m_MinRegionArea;
    return s;
}

Vec3 OffMeshLink::GetStartPosition() const
{
    // An unset start falls back to the link's own position, as an unset end does; with both unset
    // the ends coincide.
    const Transform* t = m_Start.Get();
    return t ? t->GetPosition() : GetTransform().GetPosition();
}

Vec3 OffMeshLink::GetEndPosition() const
{
    const Transform* t = m_End.Get();
    return t ? t->GetPosition() : GetTransform().GetPosition();
}

// The field is written first, so a later gather picks it up even when no mesh is current. Only the
// current mesh is searched, and a negative index means the link is not in it.
void OffMeshLink::SetActivated(bool activated)
{
    m_Activated = activated;
    if (NavMesh* mesh = Navigation::CurrentMesh()) {
        if (const int index = mesh->FindLink(*this); index >= 0) {
            mesh->SetLinkActivated(index, activated);
        }
    }
}

// Names are spelled out apart from the member pointers, so renaming a member does not change its
// registered name.
void RegisterNavigationTypes(TypeRegistry& registry)
{
    registry.Enum<OffMeshLinkKind>("OffMeshLinkKind", {{"Manual", OffMeshLinkKind::Manual},
                                                       {"DropDown", OffMeshLinkKind::DropDown},
                                                       {"JumpAcross", OffMeshLinkKind::JumpAcross}});
    registry.Component<NavMeshSettings>("NavMeshSettings")
        .Field("m_AgentRadius", &NavMeshSettings::m_AgentRadius)
        .Field("m_AgentHeight", &NavMeshSettings::m_AgentHeight)
        .Field("m_AgentClimb", &NavMeshSettings::m_AgentClimb)
        .Field("m_AgentSlope", &NavMeshSettings::m_AgentSlope)
        .Field("m_CellSize", &NavMeshSettings::m_CellSize)
        .Field("m_CellHeight", &NavMeshSettings::m_CellHeight)
        .Field("m_MinRegionArea", &NavMeshSettings::m_MinRegionArea)
        .Field("m_LayerMask", &NavMeshSettings::m_LayerMask);
    registry.Component<OffMeshLink>("OffMeshLink")
        .Field("m_Start", &OffMeshLink::m_Start)
        .Field("m_End", &OffMeshLink::m_End)
        .Field("m_Bidirectional", &OffMeshLink::m_Bidirectional)
        .Field("m_Kind", &OffMeshLink::m_Kind)
        .Field("m_Area", &OffMeshLink::m_Area)
        .Field("m_Activated", &OffMeshLink::m_Activated);
    registry.Component<NavigationAgent>("NavigationAgent")
        .Field("m_Speed", &NavigationAgent::m_Speed)
        .Field("m_Acceleration", &NavigationAgent::m_Acceleration)
        .Field("m_AngularSpeed", &NavigationAgent::m_AngularSpeed)
        .Field("m_StoppingDistance", &NavigationAgent::m_StoppingDistance)
        .Field("m_Radius", &NavigationAgent::m_Radius)
        .Field("m_Height", &NavigationAgent::m_Height)
        .Field("m_AutoBraking", &NavigationAgent::m_AutoBraking)
        .Field("m_AreaMask", &NavigationAgent::m_AreaMask);
}

} // namespace Engine
