// Navigation bake, path queries and agent updates on a 40 x 40 m map with about a hundred boxes.
#include "AllocReport.h"

#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshFile.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationSystem.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

using namespace Engine;

namespace {

struct Lcg {
    std::uint32_t state = 12345u;
    float Next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which serves as the generator's modulus. The top
        // 24 bits divided by 2^24 fit a float exactly, so the result runs from 0 up to but not
        // including 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

NavMeshSource Box(const Vec3& center, const Vec3& size, float yaw)
{
    NavMeshSource source;
    source.shape.kind = ColliderShapeKind::Box;
    source.shape.size = size;
    source.localToWorld = Math::TRS(center, Math::Euler(0, yaw, 0), Vec3(1.0f));
    return source;
}

// Each call starts a new generator from the same seed, so the bake and load benchmarks and the
// shared mesh work on the same boxes. The ground slab is 1 m thick and centred at -0.5, which puts
// its top at y = 0.
NavMeshBuildInput MapInput()
{
    NavMeshBuildInput input;
    input.settings.agentRadius = 0.4f;
    input.settings.agentHeight = 1.8f;
    input.settings.cellSize = 0.15f;
    input.settings.cellHeight = 0.1f;
    input.sources.push_back(Box({0, -0.5f, 0}, {40, 1, 40}, 0));
    Lcg rng;
    for (int i = 0; i < 100; ++i) {
        const Vec3 size(rng.Range(1, 4), rng.Range(1, 3), rng.Range(1, 4));
        // Half the height as the centre stands a box on the ground: one 3 m high is centred at
        // 1.5.
        const Vec3 center(rng.Range(-18, 18), size.y * 0.5f, rng.Range(-18, 18));
        // Boxes 0, 3, 6 and so on up to 99 are turned, 34 of the 100. An angle is drawn for those
        // alone, so changing the condition shifts the numbers of the boxes after it.
        input.sources.push_back(Box(center, size, i % 3 == 0 ? rng.Range(0, 90) : 0.0f));
    }
    return input;
}

// Baked on the first call and then shared by the path, sample and agent benchmarks, which fetch it
// before their measured loops.
std::shared_ptr<NavMesh> TheMesh()
{
    static std::shared_ptr<NavMesh> mesh = NavMesh::Bake(MapInput());
    return mesh;
}

// Points on the mesh, for paths and destinations.
std::vector<Vec3> SamplePoints(NavMesh& mesh, int count)
{
    std::vector<Vec3> points;
    Lcg rng;
    rng.state = 777u;
    // Draws spots until `count` of them pass, so the mesh must have floor within reach or the loop
    // does not end. The boxes are at least 1 m high, so the 0.5 height limit keeps points off
    // their roofs.
    while (static_cast<int>(points.size()) < count) {
        NavMeshHit hit;
        if (mesh.SamplePosition({rng.Range(-19, 19), 0.0f, rng.Range(-19, 19)}, hit, 0.5f, NavArea::AllAreas) &&
            hit.position.y < 0.5f) {
            points.push_back(hit.position);
        }
    }
    return points;
}

void BM_NavMesh_Bake(benchmark::State& state)
{
    const NavMeshBuildInput input = MapInput();
    int polygons = 0;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        // The mesh is released at the end of each pass, so its destruction is timed along with the
        // bake. A null result shows as 0 polygons.
        std::shared_ptr<NavMesh> mesh = NavMesh::Bake(input);
        polygons = mesh ? mesh->GetPolygonCount() : 0;
        benchmark::DoNotOptimize(mesh);
    }
    AllocCounter::Report(state, before);
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMesh_Bake)->Unit(benchmark::kMillisecond);

// The same map read from a file baked ahead: the input's hash, the file, its checks, Detour's init.
void BM_NavMesh_Load(benchmark::State& state)
{
    const NavMeshBuildInput input = MapInput();
    const std::string path = (std::filesystem::temp_directory_path() / "fivefold-bench-map.navmesh").string();
    std::string error;
    if (!NavMeshFile::Save(path, NavMesh::BakeTileData(input), NavMeshFile::InputHash(input), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int polygons = 0;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        const NavMeshFile::LoadResult loaded = NavMeshFile::Load(path, input);
        polygons = loaded.mesh ? loaded.mesh->GetPolygonCount() : 0;
        benchmark::DoNotOptimize(loaded);
    }
    AllocCounter::Report(state, before);
    state.counters["polygons"] = polygons;
    std::remove(path.c_str());
}
BENCHMARK(BM_NavMesh_Load)->Unit(benchmark::kMicrosecond);

void BM_NavMesh_Path(benchmark::State& state)
{
    std::shared_ptr<NavMesh> mesh = TheMesh();
    const std::vector<Vec3> points = SamplePoints(*mesh, 256);
    NavMeshPath path;
    std::size_t i = 0;
    std::int64_t corners = 0;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        const Vec3& from = points[i & 255];
        // The mask wraps indices at 256 points: pass 0 goes from point 0 to 3, pass 1 from 1 to
        // 10, pass 40 from 40 to 27. The two indices differ by 6i + 3, which is odd, so they are
        // never equal.
        const Vec3& to = points[(i * 7 + 3) & 255];
        ++i;
        mesh->CalculatePath(from, to, NavArea::AllAreas, path);
        corners += static_cast<std::int64_t>(path.GetCorners().size());
    }
    AllocCounter::Report(state, before);
    state.counters["corners"] = static_cast<double>(corners) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NavMesh_Path);

void BM_NavMesh_SamplePosition(benchmark::State& state)
{
    std::shared_ptr<NavMesh> mesh = TheMesh();
    const std::vector<Vec3> points = SamplePoints(*mesh, 256);
    std::size_t i = 0;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        NavMeshHit hit;
        // The offset puts the query about 1.06 m from a point found on the mesh, well within the
        // 3.6 m search distance, so this times successful searches.
        benchmark::DoNotOptimize(mesh->SamplePosition(points[i++ & 255] + Vec3(0.3f, 1.0f, 0.2f), hit, 3.6f, NavArea::AllAreas));
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_NavMesh_SamplePosition);

// One frame of N agents walking between random points (a new destination on arrival).
void BM_NavAgent_Update(benchmark::State& state)
{
    World world;
    NavigationSystem navigation(world);
    navigation.Install(TheMesh());
    const std::vector<Vec3> points = SamplePoints(*navigation.GetNavMesh(), 256);
    std::vector<NavigationAgent*> agents;
    std::size_t next = 0;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = world.CreateObject("Agent");
        // Agent 0 starts at point 0 and heads for point 1, agent 1 starts at 2 and heads for 3;
        // 100 agents take the first 200 points.
        o.GetTransform().SetPosition(points[next++ & 255]);
        auto& agent = o.AddComponent<NavigationAgent>();
        agent.m_Radius = 0.4f;
        agent.m_Height = 1.8f;
        agent.SetDestination(points[next++ & 255]);
        agents.push_back(&agent);
    }
    const float frame = 1.0f / 60.0f;
    for (int i = 0; i < 10; ++i) {
        world.Step(frame);
    }
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        for (NavigationAgent* agent : agents) {
            // Arriving agents draw from one shared cursor, so agents that arrive in the same frame
            // get different points.
            if (agent->GetRemainingDistance() < 0.5f) {
                agent->SetDestination(points[next++ & 255]);
            }
        }
        world.Step(frame);
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_NavAgent_Update)->Arg(10)->Arg(100);

} // namespace
