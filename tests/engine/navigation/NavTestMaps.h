#pragma once
// Small maps for the navigation tests, built straight from box shapes.
#include "engine/math/Math.h"
#include "engine/navigation/NavMesh.h"

namespace NavTest {

using namespace Engine;

inline NavMeshSource BoxSource(const Vec3& center, const Vec3& size, const Quat& rotation = Quat(1, 0, 0, 0))
{
    NavMeshSource source;
    source.shape.kind = ColliderShapeKind::Box;
    source.shape.size = size;
    source.localToWorld = Math::TRS(center, rotation, Vec3(1.0f));
    return source;
}

inline NavMeshBuildInput BaseInput()
{
    NavMeshBuildInput input;
    input.settings.agentRadius = 0.5f;
    input.settings.agentHeight = 2.0f;
    input.settings.agentClimb = 0.4f;
    input.settings.cellSize = 0.15f;
    input.settings.cellHeight = 0.1f;
    return input;
}

// A 20 x 20 floor at y 0 with a wall across the middle (x -6..6, z -0.25..0.25, 2 high) and a
// 3 m high block (x, z 5.5..8.5) whose top no one can climb onto. Inside the block Recast sees a
// room taller than an agent.
inline NavMeshBuildInput WallAndIsland()
{
    NavMeshBuildInput input = BaseInput();
    input.sources.push_back(BoxSource({0, -0.5f, 0}, {20, 1, 20}));
    input.sources.push_back(BoxSource({0, 1, 0}, {12, 2, 0.5f}));
    input.sources.push_back(BoxSource({7, 1.5f, 7}, {3, 3, 3}));
    return input;
}

// Two floors (z -9..-1 and 1..9) with a gap between them, joined by a two-way jump link.
inline NavMeshBuildInput Gap()
{
    NavMeshBuildInput input = BaseInput();
    input.sources.push_back(BoxSource({0, -0.5f, -5}, {10, 1, 8}));
    input.sources.push_back(BoxSource({0, -0.5f, 5}, {10, 1, 8}));
    NavMeshLinkSource link;
    link.start = {0, 0, -1.6f};
    link.end = {0, 0, 1.6f};
    link.kind = OffMeshLinkKind::JumpAcross;
    link.bidirectional = true;
    link.area = NavArea::Jump;
    input.links.push_back(link);
    return input;
}

// A floor with a 1.5 m platform (x, z -2..2) and a one-way drop from its edge to the floor.
inline NavMeshBuildInput Ledge()
{
    NavMeshBuildInput input = BaseInput();
    input.sources.push_back(BoxSource({0, -0.5f, 0}, {20, 1, 20}));
    input.sources.push_back(BoxSource({0, 0.75f, 0}, {4, 1.5f, 4}));
    NavMeshLinkSource link;
    link.start = {0, 1.5f, 1.4f};
    link.end = {0, 0, 3.0f};
    link.kind = OffMeshLinkKind::DropDown;
    link.bidirectional = false;
    input.links.push_back(link);
    return input;
}

} // namespace NavTest
