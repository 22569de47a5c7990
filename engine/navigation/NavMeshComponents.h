#pragma once
// Components authored in map scenes for the navigation bake.
//
//   NavMeshSettings   one per map scene: the agent size and voxel size of the bake, and which
//                     layers' static colliders count as ground and obstacles.
//   OffMeshLink       a connection the voxels cannot see: a jump across a gap, a drop from a
//                     ledge, or a manual link with an area of its own ("Jump" for bots that jump).
//
//   {"type": "NavMeshSettings", "m_AgentRadius": 0.4, "m_AgentHeight": 1.8, "m_CellSize": 0.15}
//   {"type": "OffMeshLink", "m_Start": {"ref": "gapA"}, "m_End": {"ref": "gapB"},
//    "m_Kind": "JumpAcross", "m_Bidirectional": true}
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/navigation/NavMesh.h"

#include <cstdint>

namespace Engine {

class Transform;

class NavMeshSettings final : public Component {
public:
    float m_AgentRadius = 0.5f;
    float m_AgentHeight = 2.0f;
    float m_AgentClimb = 0.4f;
    float m_AgentSlope = 45.0f;
    float m_CellSize = 0.15f;      // 0.1 .. 0.2
    float m_CellHeight = 0.1f;
    float m_MinRegionArea = 2.0f;
    std::uint32_t m_LayerMask = 0xFFFFFFFFu;   // layers whose static colliders are baked

    NavMeshBuildSettings ToBuildSettings() const;
};

class OffMeshLink final : public Component {
public:
    Ref<Transform> m_Start;   // null: this object's own position
    Ref<Transform> m_End;
    bool m_Bidirectional = true;
    OffMeshLinkKind m_Kind = OffMeshLinkKind::Manual;
    int m_Area = NavArea::Walkable;
    bool m_Activated = true;

    Vec3 GetStartPosition() const;
    Vec3 GetEndPosition() const;
    bool IsActivated() const { return m_Activated; }
    // Takes the link in or out of path planning on the installed mesh at once.
    void SetActivated(bool activated);
};

} // namespace Engine
