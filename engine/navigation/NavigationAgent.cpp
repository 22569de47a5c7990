/*
 * Keeps one agent's place on the navigation mesh, plans its path and moves it along a Detour path
 * corridor. SetDestination only snaps the goal and marks the path pending; Tick then plans,
 * repairs and shortens the corridor, finds its next corners, steers at the first one and writes
 * the result to the transform. While an off-mesh link is being crossed, Tick hands over to
 * TraverseLink and skips the steering. The distance left is derived from the corners, which are
 * kept with the inputs they came from, so an unchanged corridor isn't walked twice. Nothing can be
 * planned until Place has found a polygon under the agent.
 */
#include "engine/navigation/NavigationAgent.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/navigation/NavigationSystem.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

constexpr float TopologyInterval = 0.5f;   // seconds between local re-plans of the corridor

Vec3 ToVec(const float* p) { return {p[0], p[1], p[2]}; }

float HorizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

} // namespace

NavigationAgent::NavigationAgent()
    : m_corridor(std::make_unique<dtPathCorridor>()), m_notedCorridor(std::make_unique<dtPathCorridor>())
{
    m_corridor->init(MaxPathPolygons);
    // The scratch corridor gets the same capacity as the real one, because ResolveNotedCorners
    // copies a whole noted path into it.
    m_notedCorridor->init(MaxPathPolygons);
}

NavigationAgent::~NavigationAgent()
{
    // m_system is null here if OnDisable or OnSystemDestroyed ran first, so the agent is not
    // unregistered twice.
    if (m_system) {
        m_system->Unregister(*this);
    }
}

void NavigationAgent::OnEnable()
{
    // Without a current system the agent stays unregistered and m_system stays null, which
    // OnDisable and the destructor both check.
    if (NavigationSystem* system = NavigationSystem::TryCurrent()) {
        m_system = system;
        system->Register(*this);
    }
}

void NavigationAgent::OnDisable()
{
    if (m_system) {
        m_system->Unregister(*this);
        m_system = nullptr;
    }
    OnMeshChanged(nullptr);
}

void NavigationAgent::OnSystemDestroyed()
{
    // Clearing the pointer without calling Unregister keeps a later OnDisable or destructor from
    // reaching into a system that is gone.
    m_system = nullptr;
    OnMeshChanged(nullptr);
}

Vec3 NavigationAgent::QueryExtents() const
{
    const Vec3 meshExtents = m_mesh ? m_mesh->GetQueryExtents() : Vec3(1.0f, 2.0f, 1.0f);
    // Takes the larger value on each axis, so a big agent searches further than the mesh's own
    // setting. With mesh extents (1, 2, 1), a radius of 1 and a height of 2 give (2, 2, 2).
    return glm::max(meshExtents, Vec3(m_Radius * 2.0f, m_Height, m_Radius * 2.0f));
}

void NavigationAgent::ForgetPathAndMotion()
{
    m_onLink = false;
    m_link = OffMeshLinkData{};
    m_hasPath = false;
    m_pathPending = false;
    ForgetCorners();
    m_velocity = Vec3(0.0f);
    m_desiredVelocity = Vec3(0.0f);
}

void NavigationAgent::OnMeshChanged(NavMesh* mesh)
{
    m_mesh = mesh;
    m_onMesh = false;
    // Polygon references belong to the mesh they came from, so the kept lookup must not outlive
    // it. The flags version alone would not tell two meshes apart.
    m_nearestDestination.known = false;
    ForgetPathAndMotion();
    if (mesh) {
        // The path is not planned again on the new mesh: the caller has to set a destination once
        // more.
        Place(GetTransform().GetPosition());
    }
}

// Snaps the agent to the nearest polygon its area mask admits and restarts the corridor there as a
// single polygon. On failure the corridor and m_position keep their old values, but m_onMesh turns
// false and Tick stands still until a Warp or a mesh change places the agent again.
bool NavigationAgent::Place(const Vec3& position)
{
    if (!m_mesh) {
        return false;
    }
    const Vec3 extents = QueryExtents();
    dtPolyRef ref = 0;
    float nearest[3];
    m_mesh->GetQuery().findNearestPoly(&position.x, &extents.x, &m_mesh->FilterFor(m_AreaMask), &ref, nearest);
    if (!ref) {
        m_onMesh = false;
        return false;
    }
    m_corridor->reset(ref, nearest);
    m_position = ToVec(nearest);
    m_onMesh = true;
    return true;
}

// --- destination -------------------------------------------------------------------------------

bool NavigationAgent::SetDestination(const Vec3& target)
{
    if (!m_mesh || !m_onMesh) {
        return false;
    }
    dtNavMeshQuery& query = m_mesh->GetQuery();
    const dtQueryFilter& filter = m_mesh->FilterFor(m_AreaMask);
    float nearest[3];
    const dtPolyRef ref = NearestPolygon(target, QueryExtents(), nearest);
    // A failed lookup leaves the earlier destination and path untouched.
    if (!ref) {
        return false;
    }
    m_destination = ToVec(nearest);
    // The same goal polygon on a complete path: slide the corridor's end instead of re-planning.
    if (m_hasPath && !m_pathPending && !m_onLink && ref == m_targetRef && m_pathStatus == NavMeshPathStatus::Complete) {
        // Only a complete path qualifies, since a partial one ends in some other polygon than
        // m_targetRef. On a link, or with a plan already pending, the goal takes the slower way
        // below.
        m_corridor->moveTargetPosition(nearest, &query, &filter);
        NoteCorners();
        return true;
    }
    m_targetRef = ref;
    // Several calls before the next Tick cost one plan, for the last goal given. Until then
    // m_hasPath may still be true for the old path.
    m_pathPending = true;
    return true;
}

NavPolyRef NavigationAgent::NearestPolygon(const Vec3& point, const Vec3& extents, float* nearest)
{
    // A chasing bot asks for a new point every frame, a patrolling one for the same point:
    // the answer depends on nothing else but the mesh and its polygon flags.
    NearestDestination& kept = m_nearestDestination;
    const std::uint32_t version = m_mesh->GetFlagsVersion();
    if (!(kept.known && kept.point == point && kept.extents == extents && kept.areaMask == m_AreaMask &&
          kept.flagsVersion == version)) {
        // Misses are kept as well: a ref of 0 is returned for the same point without another
        // search. The caller must have checked m_mesh and must not use `nearest` when the result
        // is 0.
        kept.ref = 0;
        m_mesh->GetQuery().findNearestPoly(&point.x, &extents.x, &m_mesh->FilterFor(m_AreaMask), &kept.ref, kept.nearest);
        kept.point = point;
        kept.extents = extents;
        kept.areaMask = m_AreaMask;
        kept.flagsVersion = version;
        kept.known = true;
    }
    std::memcpy(nearest, kept.nearest, sizeof(kept.nearest));
    return kept.ref;
}

void NavigationAgent::ResetPath()
{
    m_hasPath = false;
    m_pathPending = false;
    ForgetCorners();
    m_remaining = 0.0f;
    // On a link the corridor already stands at the far end while m_position is still on the way
    // there, so resetting it to m_position would pair that point with the wrong polygon.
    // m_velocity is left alone, and Tick brakes it to zero.
    if (m_onMesh && !m_onLink) {
        m_corridor->reset(m_corridor->getFirstPoly(), &m_position.x);
    }
}

float NavigationAgent::GetRemainingDistance() const
{
    // Pending is tested before the missing path, so a caller that has just set a first destination
    // reads infinity and not 0, which would look like an arrival.
    if (!m_onMesh || m_pathPending) {
        return Math::Infinity;
    }
    if (!m_hasPath) {
        return 0.0f;
    }
    ResolveNotedCorners();
    return m_remaining;
}

// Replaces the corridor's polygons with a new path from its first polygon to m_targetRef. The kept
// corners need no clearing on success, because IsCurrent notices the changed corridor. Without a
// path they are forgotten and the status becomes Invalid.
void NavigationAgent::Plan()
{
    m_pathPending = false;
    const dtPolyRef start = m_corridor->getFirstPoly();
    const NavPolyRef* polys = nullptr;
    const int count = start ? m_mesh->FindPolygonPath(start, ToVec(m_corridor->getPos()), m_targetRef, m_destination,
                                                      m_AreaMask, polys)
                            : 0;
    if (count == 0) {
        m_hasPath = false;
        m_pathStatus = NavMeshPathStatus::Invalid;
        ForgetCorners();
        return;
    }
    // A path that stops short of the goal polygon is still walked. The corridor then ends at the
    // point of its last polygon closest to the goal, while m_destination keeps the goal itself.
    const bool partial = polys[count - 1] != m_targetRef;
    float target[3] = {m_destination.x, m_destination.y, m_destination.z};
    if (partial) {
        m_mesh->GetQuery().closestPointOnPoly(polys[count - 1], target, target, nullptr);
    }
    m_corridor->setCorridor(target, polys, count);
    m_pathStatus = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    m_hasPath = true;
    m_topologyTimer = 0.0f;
}

bool NavigationAgent::IsCurrent(const CornerInputs& inputs) const
{
    const int count = m_corridor->getPathCount();
    // The count is compared first: it bounds the comparison of the polygons, and a forgotten
    // record with -1 can never match. Floats are compared bit for bit, so the slightest move
    // counts as a change.
    return inputs.pathCount == count && inputs.position == m_position &&
           std::memcmp(inputs.corridorPos, m_corridor->getPos(), sizeof(inputs.corridorPos)) == 0 &&
           std::memcmp(inputs.corridorTarget, m_corridor->getTarget(), sizeof(inputs.corridorTarget)) == 0 &&
           std::memcmp(inputs.path, m_corridor->getPath(), sizeof(NavPolyRef) * static_cast<std::size_t>(count)) == 0;
}

void NavigationAgent::Capture(CornerInputs& inputs) const
{
    const int count = std::min(m_corridor->getPathCount(), MaxPathPolygons);
    std::memcpy(inputs.corridorPos, m_corridor->getPos(), sizeof(inputs.corridorPos));
    std::memcpy(inputs.corridorTarget, m_corridor->getTarget(), sizeof(inputs.corridorTarget));
    std::memcpy(inputs.path, m_corridor->getPath(), sizeof(NavPolyRef) * static_cast<std::size_t>(count));
    inputs.position = m_position;
    inputs.pathCount = count;
}

void NavigationAgent::ForgetCorners()
{
    m_cornerCount = 0;
    // A count of -1 makes IsCurrent fail whatever the corridor holds, so the old corner arrays
    // cannot be published again.
    m_cornerInputs.pathCount = -1;
    m_cornersNoted = false;
}

// Measures the way left from `position` through the corners, at most MaxCorners of them. Legs of 3
// and 4 give 7; if the last corner isn't the path's end and the target lies 5 further on, the
// result is 12. With no corners, both the steering point and the distance come from the target
// directly.
void NavigationAgent::FindCorners(dtPathCorridor& corridor, const Vec3& position) const
{
    const dtQueryFilter& filter = m_mesh->FilterFor(m_AreaMask);
    m_cornerCount = corridor.findCorners(m_cornerVerts, m_cornerFlags, m_cornerPolys, MaxCorners, &m_mesh->GetQuery(), &filter);
    const Vec3 target = ToVec(corridor.getTarget());
    m_cornerSteering = m_cornerCount > 0 ? ToVec(m_cornerVerts) : target;
    float distance = 0.0f;
    Vec3 previous = position;
    for (int i = 0; i < m_cornerCount; ++i) {
        const Vec3 corner = ToVec(&m_cornerVerts[i * 3]);
        distance += Math::Distance(previous, corner);
        previous = corner;
    }
    if (m_cornerCount == 0 || !(m_cornerFlags[m_cornerCount - 1] & DT_STRAIGHTPATH_END)) {
        distance += Math::Distance(previous, target);   // beyond what was looked at: a straight line
    }
    m_cornerRemaining = distance;
}

void NavigationAgent::PublishCorners() const
{
    // The published values are separate from the kept ones because TraverseLink and ResetPath
    // change m_remaining, and a later publish must restore what the corners gave.
    m_remaining = m_cornerRemaining;
    m_steeringTarget = m_cornerSteering;
    m_cornersNoted = false;
}

void NavigationAgent::UpdateCorners()
{
    if (!IsCurrent(m_cornerInputs)) {
        FindCorners(*m_corridor, m_position);
        Capture(m_cornerInputs);
    }
    PublishCorners();
}

void NavigationAgent::NoteCorners()
{
    if (IsCurrent(m_cornerInputs)) {
        PublishCorners();
        return;
    }
    // A later note overwrites an earlier one that nobody read, so its corridor is never walked.
    Capture(m_notedInputs);
    m_cornersNoted = true;
}

// Const for the callers, yet it rewrites the mutable corner fields and the scratch corridor, so
// one agent must not be read from two threads at once.
void NavigationAgent::ResolveNotedCorners() const
{
    if (!m_cornersNoted) {
        return;
    }
    // The corridor has moved on since: walk the one noted, rebuilt as it was.
    const CornerInputs& noted = m_notedInputs;
    // The order matters: reset sets the position but also cuts the path to one polygon with the
    // target at that position, and setCorridor then puts back the real target and polygons.
    m_notedCorridor->reset(noted.pathCount > 0 ? noted.path[0] : 0, noted.corridorPos);
    m_notedCorridor->setCorridor(noted.corridorTarget, noted.path, std::max(noted.pathCount, 0));
    FindCorners(*m_notedCorridor, noted.position);
    // Recording the noted inputs as the source of these corners lets the next UpdateCorners reuse
    // them if the corridor hasn't moved.
    CornerInputs& kept = m_cornerInputs;
    std::memcpy(kept.corridorPos, noted.corridorPos, sizeof(kept.corridorPos));
    std::memcpy(kept.corridorTarget, noted.corridorTarget, sizeof(kept.corridorTarget));
    std::memcpy(kept.path, noted.path, sizeof(NavPolyRef) * static_cast<std::size_t>(std::max(noted.pathCount, 0)));
    kept.position = noted.position;
    kept.pathCount = noted.pathCount;
    PublishCorners();
}

Vec3 NavigationAgent::GetSteeringTarget() const
{
    ResolveNotedCorners();
    return m_steeringTarget;
}

bool NavigationAgent::IsRemainingDistanceBelow(float distance, bool orEqual) const
{
    // The shortcut only serves a noted corridor; otherwise the distance is already known and
    // comparing it costs nothing.
    if (m_onMesh && !m_pathPending && m_hasPath && m_cornersNoted) {
        // The corners lead from the agent to the corridor's end (or to where they stop, then
        // straight on to it): never shorter than the straight line. The allowance covers
        // rounding and an end corner put onto the goal polygon's edge.
        constexpr float Allowance = 0.1f;
        // With 10 in a straight line and a limit of 2, 9.9 > 2 answers false at once. With 2.05,
        // 1.95 is not above 2, so the corners are walked for the exact answer.
        const float straight = Math::Distance(m_notedInputs.position, ToVec(m_notedInputs.corridorTarget));
        if (straight - Allowance > distance) {
            return false;
        }
    }
    const float remaining = GetRemainingDistance();
    return orEqual ? remaining <= distance : remaining < distance;
}

// --- motion ------------------------------------------------------------------------------------

void NavigationAgent::SetUpdatePosition(bool update) { m_updatePosition = update; }

void NavigationAgent::SetNextPosition(const Vec3& position)
{
    if (!m_mesh || !m_onMesh || m_onLink) {
        // Off the mesh or on a link there is no surface to follow, so the point is taken as given.
        m_position = position;
        return;
    }
    dtNavMeshQuery& query = m_mesh->GetQuery();
    const dtQueryFilter& filter = m_mesh->FilterFor(m_AreaMask);
    m_corridor->movePosition(&position.x, &query, &filter);
    const Vec3 moved = ToVec(m_corridor->getPos());
    // movePosition slides along the surface and may stop short of the point. With the default
    // sizes, ending within 0.5 sideways and 2 in height still counts as having followed it.
    if (HorizontalDistance(moved, position) <= std::max(m_Radius, 0.5f) && std::abs(moved.y - position.y) <= m_Height) {
        m_position = moved;
        return;
    }
    // The surface does not lead there (a teleport, a fall): stand where the point is and plan
    // the current destination again from there.
    const Vec3 extents = QueryExtents();
    dtPolyRef ref = 0;
    float nearest[3];
    query.findNearestPoly(&position.x, &extents.x, &filter, &ref, nearest);
    if (!ref) {
        // No polygon near the point either: the agent stays where the surface let it go.
        m_position = moved;
        return;
    }
    m_corridor->reset(ref, nearest);
    m_position = ToVec(nearest);
    if (m_hasPath) {
        m_pathPending = true;
    }
}

bool NavigationAgent::Warp(const Vec3& position)
{
    // The path goes first, so even a warp that fails leaves the agent without path, link or
    // velocity.
    ForgetPathAndMotion();
    if (!Place(position)) {
        return false;
    }
    m_destination = m_position;
    if (m_updatePosition) {
        GetTransform().SetPosition(m_position);
    }
    return true;
}

void NavigationAgent::EnterLink(NavPolyRef polyRef)
{
    dtPolyRef refs[2];
    float start[3];
    float end[3];
    // On success this moves the corridor itself to the far side of the link, though the agent has
    // yet to cross. On failure m_onLink stays false and Tick goes on walking.
    if (!m_corridor->moveOverOffmeshConnection(polyRef, refs, start, end, &m_mesh->GetQuery())) {
        return;
    }
    m_link = m_mesh->GetLink(m_mesh->LinkIndexOfPolygon(polyRef));
    // Detour hands the ends in the direction of travel (a two-way link may be walked backwards).
    m_link.start = ToVec(start);
    m_link.end = ToVec(end);
    m_onLink = true;
    m_linkProgress = 0.0f;
}

void NavigationAgent::CompleteOffMeshLink()
{
    if (!m_onLink) {
        return;
    }
    m_onLink = false;
    // The end must be read before m_link is cleared on the next line.
    m_position = m_link.end;   // the corridor already stands there
    m_link = OffMeshLinkData{};
    if (m_updatePosition) {
        GetTransform().SetPosition(m_position);
    }
    if (m_mesh && m_hasPath) {
        // Publishes the distance again from the far end, replacing the value TraverseLink had
        // added to.
        UpdateCorners();
    }
}

void NavigationAgent::TraverseLink(float dt)
{
    const Vec3 toEnd = m_link.end - m_position;
    const Vec3 flat(toEnd.x, 0.0f, toEnd.z);
    const float flatLength = Math::Magnitude(flat);
    // Set even when the agent waits, so a character controller can read which way to cross.
    m_desiredVelocity = flatLength > 1e-4f ? flat / flatLength * m_Speed : Vec3(0.0f);
    UpdateCorners();
    // This has to follow UpdateCorners, which writes m_remaining afresh; otherwise the sum would
    // grow every frame.
    m_remaining += Math::Distance(m_position, m_link.end);
    if (!m_autoTraverse) {
        m_velocity = Vec3(0.0f);   // it waits for CompleteOffMeshLink()
        return;
    }
    const Vec3 before = m_position;
    m_position = Math::MoveTowards(m_position, m_link.end, m_Speed * dt);
    m_velocity = dt > 0.0f ? (m_position - before) / dt : Vec3(0.0f);
    // The limit is on the squared distance, so the link counts as crossed within 0.001 of its end.
    if (Math::SqrMagnitude(m_link.end - m_position) < 1e-6f) {
        CompleteOffMeshLink();
    }
    ApplyTransform(dt);
}

void NavigationAgent::ApplyTransform(float dt)
{
    Transform& t = GetTransform();
    if (m_updatePosition) {
        t.SetPosition(m_position);
    }
    const Vec3 flat(m_velocity.x, 0.0f, m_velocity.z);
    // Below a speed of 0.1 (0.01 squared) the heading is too unsteady to turn by. The turn keeps
    // only the yaw, and at 120 degrees per second a frame of 1/60 s allows 2 degrees.
    if (m_updateRotation && Math::SqrMagnitude(flat) > 0.01f) {
        const float current = t.GetEulerAngles().y;
        const float target = std::atan2(flat.x, flat.z) * Math::Rad2Deg;   // +z is yaw 0, +x is 90
        t.SetRotation(Math::Euler(0.0f, Math::MoveTowardsAngle(current, target, m_AngularSpeed * dt), 0.0f));
    }
}

void NavigationAgent::Tick(float dt)
{
    if (!m_mesh || !m_onMesh) {
        m_velocity = Vec3(0.0f);
        m_desiredVelocity = Vec3(0.0f);
        return;
    }
    dtNavMeshQuery& query = m_mesh->GetQuery();
    // Planning also works in the middle of a link: the corridor already stands at the far end, so
    // the new path starts there.
    if (m_pathPending) {
        Plan();
    }
    if (m_onLink) {
        TraverseLink(dt);
        return;
    }

    bool atEnd = true;
    if (m_hasPath) {
        const dtQueryFilter& filter = m_mesh->FilterFor(m_AreaMask);
        // Looks only at the next 16 polygons, so a break further along is noticed as the agent
        // gets nearer.
        if (!m_corridor->isValid(16, &query, &filter)) {
            Plan();   // a link was switched off or the way is otherwise gone
        }
        m_topologyTimer += dt;
        if (m_topologyTimer >= TopologyInterval) {
            m_topologyTimer = 0.0f;
            m_corridor->optimizePathTopology(&query, &m_mesh->FilterFor(m_AreaMask));
        }
        UpdateCorners();
        if (m_cornerCount > 0) {
            // Aims the shortcut at the second corner if there is one, since the first is usually
            // in plain sight already. The range is 30 radii, 15 with the default radius.
            const int next = std::min(1, m_cornerCount - 1);
            if (!(m_cornerFlags[next] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) {
                m_corridor->optimizePathVisibility(&m_cornerVerts[next * 3], 30.0f * m_Radius, &query,
                                                   &m_mesh->FilterFor(m_AreaMask));
                // The shortcut may have changed the corridor. If it didn't, IsCurrent makes this
                // call cheap.
                UpdateCorners();
            }
        }
        // An off-mesh link ahead and the agent at its start: get on it.
        if (m_cornerCount > 0 && (m_cornerFlags[m_cornerCount - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) {
            // Detour drops the corners after an off-mesh link, so a link ahead is always the last
            // corner found.
            const Vec3 linkStart = ToVec(&m_cornerVerts[(m_cornerCount - 1) * 3]);
            if (HorizontalDistance(m_position, linkStart) < std::max(m_Radius, 0.3f) &&
                std::abs(linkStart.y - m_position.y) < m_Height) {
                EnterLink(m_cornerPolys[m_cornerCount - 1]);
                if (m_onLink) {
                    TraverseLink(dt);
                    return;
                }
            }
        }
        // False while the path runs on past the corners found, so neither the stopping distance
        // nor braking applies yet.
        atEnd = m_cornerCount == 0 || (m_cornerFlags[m_cornerCount - 1] & DT_STRAIGHTPATH_END);
    }

    Vec3 desired(0.0f);
    // Reading m_remaining directly is right here because UpdateCorners has just published it;
    // elsewhere it must go through GetRemainingDistance. The floor of 0.01 lets an agent with no
    // stopping distance come to rest.
    if (m_hasPath && !m_stopped && (!atEnd || m_remaining > std::max(m_StoppingDistance, 0.01f))) {
        Vec3 toTarget = m_steeringTarget - m_position;
        toTarget.y = 0.0f;
        const float distance = Math::Magnitude(toTarget);
        float speed = m_Speed;
        if (m_AutoBraking && atEnd) {
            // Slow down so as to stop at the end: v = sqrt(2 a d).
            speed = std::min(speed, std::sqrt(2.0f * std::max(m_Acceleration, 0.01f) * m_remaining));
        }
        if (distance > 1e-4f) {
            desired = toTarget / distance * speed;
        }
    }
    m_desiredVelocity = desired;
    // Without a path, or when stopped, `desired` is zero, so the agent slows down at its
    // acceleration and doesn't halt at once.
    m_velocity = Math::MoveTowards(m_velocity, desired, std::max(m_Acceleration, 0.0f) * dt);

    if (Math::SqrMagnitude(m_velocity) > 0.0f && dt > 0.0f) {
        const Vec3 wanted = m_position + m_velocity * dt;
        m_corridor->movePosition(&wanted.x, &query, &m_mesh->FilterFor(m_AreaMask));
        // The corridor has the last word on the position: a step that would leave the mesh ends at
        // its border.
        m_position = ToVec(m_corridor->getPos());
        if (m_hasPath) {
            NoteCorners();   // only the remaining distance is read before the next frame's steering
        }
    }
    ApplyTransform(dt);
}

} // namespace Engine
