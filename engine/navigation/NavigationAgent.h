#pragma once
// NavigationAgent: plans on the installed navigation mesh and steers along a Detour path
// corridor. The NavigationSystem updates every enabled agent once per frame (after the per-frame
// hooks and routines).
//
//   auto& agent = bot.AddComponent<NavigationAgent>();
//   agent.m_Speed = 3.5f;
//   if (agent.SetDestination(target)) { ... }        // false off the mesh or far from it
//   agent.GetDesiredVelocity(); agent.GetRemainingDistance(); agent.IsOnOffMeshLink();
//
// By default the agent moves and turns its own transform and walks across off-mesh links by
// itself. A character controller that moves the body instead switches SetUpdatePosition(false)
// (the agent then only simulates; set its next position to where the character really is each
// frame) and SetAutoTraverseOffMeshLink(false) (it stops on a link until CompleteOffMeshLink()).
//
// A new destination is planned at the agent's next update: until then the path is pending and
// the remaining distance is infinite, as it is while the agent is off the mesh.
#include "engine/core/Component.h"
#include "engine/math/Types.h"
#include "engine/navigation/NavMesh.h"

#include <cstdint>
#include <memory>

class dtPathCorridor;

namespace Engine {

class NavigationSystem;

class NavigationAgent final : public Component {
public:
    NavigationAgent();
    ~NavigationAgent() override;

    // --- authored ------------------------------------------------------------------------------
    float m_Speed = 3.5f;
    float m_Acceleration = 8.0f;
    float m_AngularSpeed = 120.0f;     // degrees per second
    float m_StoppingDistance = 0.0f;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    bool m_AutoBraking = true;
    std::uint32_t m_AreaMask = NavArea::AllAreas;

    // --- destination ---------------------------------------------------------------------------
    bool SetDestination(const Vec3& target);
    Vec3 GetDestination() const { return m_destination; }
    void ResetPath();
    bool HasPath() const { return m_hasPath; }
    bool IsPathPending() const { return m_pathPending; }
    NavMeshPathStatus GetPathStatus() const { return m_pathStatus; }
    float GetRemainingDistance() const;
    // Exactly GetRemainingDistance() < distance (<= with orEqual), mostly without walking the
    // corridor: the way left is never shorter than the straight line to the corridor's end.
    bool IsRemainingDistanceBelow(float distance, bool orEqual = false) const;
    Vec3 GetSteeringTarget() const;

    // --- motion --------------------------------------------------------------------------------
    Vec3 GetDesiredVelocity() const { return m_desiredVelocity; }
    Vec3 GetVelocity() const { return m_velocity; }
    void SetVelocity(const Vec3& velocity) { m_velocity = velocity; }
    bool IsStopped() const { return m_stopped; }
    void SetStopped(bool stopped) { m_stopped = stopped; }
    // Where the agent's simulation stands (on the mesh surface).
    Vec3 GetNextPosition() const { return m_position; }
    // Moves the simulated position along the mesh towards `position` (re-placing the agent when
    // that is far from where the surface leads).
    void SetNextPosition(const Vec3& position);
    bool Warp(const Vec3& position);

    bool IsOnNavMesh() const { return m_onMesh; }
    bool IsOnOffMeshLink() const { return m_onLink; }
    const OffMeshLinkData& GetCurrentOffMeshLinkData() const { return m_link; }
    // Puts the agent at the far end of its current link.
    void CompleteOffMeshLink();

    // --- switches ------------------------------------------------------------------------------
    bool GetUpdatePosition() const { return m_updatePosition; }
    void SetUpdatePosition(bool update);
    bool GetUpdateRotation() const { return m_updateRotation; }
    void SetUpdateRotation(bool update) { m_updateRotation = update; }
    bool GetAutoTraverseOffMeshLink() const { return m_autoTraverse; }
    void SetAutoTraverseOffMeshLink(bool traverse) { m_autoTraverse = traverse; }

    void OnEnable() override;
    void OnDisable() override;

    // --- driven by the NavigationSystem --------------------------------------------------------
    void Tick(float dt);
    void OnMeshChanged(NavMesh* mesh);
    void OnSystemDestroyed();

private:
    static constexpr int MaxCorners = 8;
    static constexpr int MaxPathPolygons = 256;

    // The corners are a function of the corridor (position, target, polygons) and the agent's
    // position alone: the agent keeps what it found them from and does not look again while that
    // stands (a frame asks up to four times, mostly of the same corridor). Where only the
    // remaining distance is wanted (after the destination slid, after the move), the corridor is
    // noted and walked only when someone needs the distance closer than the straight line tells.
    struct CornerInputs {
        float corridorPos[3] = {};
        float corridorTarget[3] = {};
        Vec3 position{0.0f};
        int pathCount = -1;   // -1: nothing kept
        NavPolyRef path[MaxPathPolygons] = {};
    };
    // The mesh point nearest a destination, kept for the next SetDestination to the same point.
    struct NearestDestination {
        Vec3 point{0.0f};
        Vec3 extents{0.0f};
        std::uint32_t areaMask = 0;
        std::uint32_t flagsVersion = 0;
        NavPolyRef ref = 0;
        float nearest[3] = {};
        bool known = false;
    };

    // Drops the path, the link being crossed and the velocities (a mesh change or a warp).
    void ForgetPathAndMotion();
    bool Place(const Vec3& position);
    void Plan();
    void TraverseLink(float dt);
    void EnterLink(NavPolyRef polyRef);
    // The corners of the corridor as it is now, for the agent's own steering.
    void UpdateCorners();
    // The remaining distance and steering target of the corridor as it is now, found when read.
    void NoteCorners();
    void ResolveNotedCorners() const;
    bool IsCurrent(const CornerInputs& inputs) const;
    void Capture(CornerInputs& inputs) const;
    // Finds the corners of `corridor` (standing for the agent at `position`) into the kept ones.
    void FindCorners(dtPathCorridor& corridor, const Vec3& position) const;
    void PublishCorners() const;
    // No corners, and none kept: the next UpdateCorners looks again.
    void ForgetCorners();
    NavPolyRef NearestPolygon(const Vec3& point, const Vec3& extents, float* nearest);
    void ApplyTransform(float dt);
    Vec3 QueryExtents() const;

    NavigationSystem* m_system = nullptr;
    NavMesh* m_mesh = nullptr;
    std::unique_ptr<dtPathCorridor> m_corridor;
    std::unique_ptr<dtPathCorridor> m_notedCorridor;   // scratch: a noted corridor rebuilt to be walked

    Vec3 m_position{0.0f};
    Vec3 m_destination{0.0f};
    Vec3 m_velocity{0.0f};
    Vec3 m_desiredVelocity{0.0f};
    // What the agent tells (found lazily: see CornerInputs).
    mutable Vec3 m_steeringTarget{0.0f};
    mutable float m_remaining = 0.0f;
    mutable bool m_cornersNoted = false;
    CornerInputs m_notedInputs;
    NavPolyRef m_targetRef = 0;
    NavMeshPathStatus m_pathStatus = NavMeshPathStatus::Invalid;

    // The corners last found, what they were found from and what they give.
    mutable float m_cornerVerts[MaxCorners * 3] = {};
    mutable unsigned char m_cornerFlags[MaxCorners] = {};
    mutable NavPolyRef m_cornerPolys[MaxCorners] = {};
    mutable int m_cornerCount = 0;
    mutable CornerInputs m_cornerInputs;
    mutable float m_cornerRemaining = 0.0f;
    mutable Vec3 m_cornerSteering{0.0f};
    NearestDestination m_nearestDestination;

    OffMeshLinkData m_link;
    float m_linkProgress = 0.0f;
    float m_topologyTimer = 0.0f;

    bool m_onMesh = false;
    bool m_onLink = false;
    bool m_hasPath = false;
    bool m_pathPending = false;
    bool m_stopped = false;
    bool m_updatePosition = true;
    bool m_updateRotation = true;
    bool m_autoTraverse = true;
};

} // namespace Engine
