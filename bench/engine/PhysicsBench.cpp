// Physics queries and steps on a 40 x 40 m map with about a hundred boxes.
#include "AllocReport.h"

#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/StaticIndex.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

using namespace Engine;

namespace {

struct Lcg {
    std::uint32_t state = 12345u;
    float Next()   // 0..1
    {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the quotient stays
        // below 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

struct Ray {
    Vec3 origin;
    Vec3 direction;
};

// The scene shared by the ray, sweep and overlap benchmarks. `physics` is built on `*world`, so
// `world` must stay declared first: it is then constructed before `physics` and destroyed after
// it.
struct Map {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::unique_ptr<PhysicsWorld> physics = std::make_unique<PhysicsWorld>(*world);
    std::vector<Ray> rays;

    // Ground, boxes and rays come from one generator in this order, so an extra draw anywhere
    // changes everything after it. The ground's top is at y = 0, and the boxes stand on it because
    // their centre is half their height.
    Map()
    {
        // FIVEFOLD_BENCH_BATCHED=1 measures the same map with static batching on.
        physics->SetStaticBatching(std::getenv("FIVEFOLD_BENCH_BATCHED") != nullptr);
        Lcg rng;
        SceneObject& ground = world->CreateObject("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({40, 1, 40});
        for (int i = 0; i < 100; ++i) {
            SceneObject& box = world->CreateObject("Box");
            const Vec3 size(rng.Range(1, 4), rng.Range(1, 3), rng.Range(1, 4));
            box.GetTransform().SetPosition({rng.Range(-18, 18), size.y * 0.5f, rng.Range(-18, 18)});
            if (i % 3 == 0) {
                box.GetTransform().SetRotation(Math::Euler(0, rng.Range(0, 90), 0));
            }
            box.AddComponent<BoxCollider>().SetSize(size);
        }
        for (int i = 0; i < 256; ++i) {
            const float yaw = rng.Range(0, 360) * Math::Deg2Rad;
            // Rays start 1 m up and run nearly level. The steepest falls about 0.1 m per metre, so
            // it meets the ground after some 10 m, while a rising one can climb about 1.5 m over
            // the 30 m length. The 256 entries match the `& 255` index mask in the benchmarks.
            rays.push_back({{rng.Range(-18, 18), 1.0f, rng.Range(-18, 18)},
                            Math::Normalized(Vec3(std::sin(yaw), rng.Range(-0.1f, 0.05f), std::cos(yaw)))});
        }
        world->Step(0.02f);
    }
};

// Built on the first call and kept for the whole process, so the batching variable is read once
// for all the benchmarks that use this map. They only query it; a benchmark that moves bodies
// needs a world of its own, as the step benchmark has.
Map& TheMap()
{
    static Map map;
    return map;
}

constexpr float RayLength = 30.0f;

void BM_Physics_RaycastClosest(benchmark::State& state)
{
    Map& map = TheMap();
    std::size_t i = 0;
    int hits = 0;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        const Ray& ray = map.rays[i++ & 255];
        RaycastHit hit;
        // A hit adds 1 and a miss 0, so `hitRate` ends up as the share of rays that struck
        // something. If it moves between two runs, the timings compare different work.
        hits += map.physics->Raycast(ray.origin, ray.direction, hit, RayLength, LayerMask::All, QueryTriggers::Ignore);
        benchmark::DoNotOptimize(hit);
    }
    AllocCounter::Report(state, before);
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Physics_RaycastClosest);

void BM_Physics_RaycastAll(benchmark::State& state)
{
    Map& map = TheMap();
    // One buffer outside the loop serves every pass, so the benchmark itself allocates nothing for
    // results and the allocation count reflects the query.
    std::array<RaycastHit, 16> hits;
    std::size_t i = 0;
    std::int64_t total = 0;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        const Ray& ray = map.rays[i++ & 255];
        total += map.physics->RaycastNonAlloc(ray.origin, ray.direction, hits, RayLength, LayerMask::All,
                                              QueryTriggers::Ignore);
        benchmark::DoNotOptimize(hits);
    }
    AllocCounter::Report(state, before);
    state.counters["hitsPerRay"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Physics_RaycastAll);

void BM_Physics_SphereCast(benchmark::State& state)
{
    Map& map = TheMap();
    std::size_t i = 0;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        const Ray& ray = map.rays[i++ & 255];
        RaycastHit hit;
        benchmark::DoNotOptimize(
            map.physics->SphereCast(ray.origin, 0.3f, ray.direction, hit, RayLength, LayerMask::All, QueryTriggers::Ignore));
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_Physics_SphereCast);

void BM_Physics_CapsuleCast(benchmark::State& state)
{
    Map& map = TheMap();
    std::size_t i = 0;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        const Ray& ray = map.rays[i++ & 255];
        // Flattening keeps the sweep level: a direction falling 0.1 m per metre would sink about
        // 0.5 m over the 5 m distance and run into the ground. The horizontal part comes from a
        // sine and cosine pair, so its length is not zero. With segment ends at 0.4 and 1.6 and a
        // radius of 0.3, the capsule spans heights 0.1 to 1.9.
        const Vec3 flat = Math::Normalized(Vec3(ray.direction.x, 0, ray.direction.z));
        RaycastHit hit;
        // A character-sized capsule swept horizontally, as the hang ability's clearance test does.
        benchmark::DoNotOptimize(map.physics->CapsuleCast(ray.origin + Vec3(0, -0.6f, 0), ray.origin + Vec3(0, 0.6f, 0),
                                                          0.3f, flat, hit, 5.0f, LayerMask::All, QueryTriggers::Ignore));
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_Physics_CapsuleCast);

void BM_Physics_OverlapSphere(benchmark::State& state)
{
    Map& map = TheMap();
    std::array<Collider*, 32> found{};
    std::size_t i = 0;
    std::int64_t total = 0;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        const Ray& ray = map.rays[i++ & 255];
        // The sphere is centred 1 m up with a radius of 2, so it reaches below y = 0 and takes in
        // the ground slab as well as nearby boxes.
        total += map.physics->OverlapSphereNonAlloc(ray.origin, 2.0f, found, LayerMask::All, QueryTriggers::Ignore);
        benchmark::DoNotOptimize(found);
    }
    AllocCounter::Report(state, before);
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Physics_OverlapSphere);

// One physics step with N kinematic characters walking (MovePosition) among the boxes.
void BM_Physics_StepCharacters(benchmark::State& state)
{
    // A separate world, because the characters move and would disturb the map the query benchmarks
    // share. Its boxes are not turned, so the draws, and with them the layout, differ from that
    // map.
    World world;
    PhysicsWorld physics(world);
    // Only the presence of the variable counts: setting it to 0 turns batching on as well.
    physics.SetStaticBatching(std::getenv("FIVEFOLD_BENCH_BATCHED") != nullptr);
    Lcg rng;
    SceneObject& ground = world.CreateObject("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    for (int i = 0; i < 100; ++i) {
        SceneObject& box = world.CreateObject("Box");
        const Vec3 size(rng.Range(1, 4), rng.Range(1, 3), rng.Range(1, 4));
        box.GetTransform().SetPosition({rng.Range(-18, 18), size.y * 0.5f, rng.Range(-18, 18)});
        box.AddComponent<BoxCollider>().SetSize(size);
    }
    std::vector<PhysicsBody*> bodies;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& character = world.CreateObject("Character");
        character.GetTransform().SetPosition({rng.Range(-18, 18), 0.0f, rng.Range(-18, 18)});
        auto& body = character.AddComponent<PhysicsBody>();
        body.SetKinematic(true);
        auto& capsule = character.AddComponent<CapsuleCollider>();
        // The object's origin is at the feet: a 1.8 m capsule centred 0.9 m up spans heights 0 to
        // 1.8.
        capsule.SetCenter({0, 0.9f, 0});
        capsule.SetHeight(1.8f);
        capsule.SetRadius(0.3f);
        bodies.push_back(&body);
    }
    // One step runs before the count is taken, so the first step's work on the new bodies stays
    // out of the measurement.
    physics.PhysicsStep(world, 0.02f);
    float t = 0.0f;
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        t += 0.02f;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const float a = t + static_cast<float>(i);
            // Each step asks for 0.05 m in 0.02 s, a walk of 2.5 m/s. The heading turns by 0.02
            // radians a step, so the path bends into a circle of about 2.5 m radius and the
            // character stays near its start however long the run is. Adding `i` gives each body
            // its own heading.
            bodies[i]->MovePosition(bodies[i]->GetPosition() + Vec3(std::sin(a), 0, std::cos(a)) * 0.05f);
        }
        physics.PhysicsStep(world, 0.02f);
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_Physics_StepCharacters)->Arg(10);

// A walking character's scenery queries in one step (the ground snap's sphere cast, the
// penetration pass's overlap, a wall ray) among other characters' capsules and the resting
// bones of the dead, which Bullet keeps in the tree of the scenery. index:0 walks Bullet's
// broadphase, index:1 asks the static index.
void BM_Physics_SceneryQueries(benchmark::State& state)
{
    constexpr int Scenery = 0;
    constexpr int Characters = 8;
    constexpr int Ragdolls = 21;
    World world;
    PhysicsWorld physics(world);
    Lcg rng;
    SceneObject& ground = world.CreateObject("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    for (int i = 0; i < 60; ++i) {
        SceneObject& box = world.CreateObject("Box");
        const Vec3 size(rng.Range(1, 4), rng.Range(1, 3), rng.Range(1, 4));
        box.GetTransform().SetPosition({rng.Range(-18, 18), size.y * 0.5f, rng.Range(-18, 18)});
        box.AddComponent<BoxCollider>().SetSize(size);
    }
    for (int i = 0; i < 120; ++i) {   // ten characters' capsules and bones
        SceneObject& part = world.CreateObject("Part");
        // Parts 0, 12, 24 and so on get the character layer, 10 in all, and the other 110 the
        // ragdoll layer: one capsule and eleven bones per character. The query mask holds neither
        // layer, so these parts are there to be passed over, not found.
        part.SetLayer(i % 12 == 0 ? Characters : Ragdolls);
        part.GetTransform().SetPosition({rng.Range(-18, 18), rng.Range(0.1f, 1.8f), rng.Range(-18, 18)});
        part.AddComponent<PhysicsBody>().SetKinematic(true);
        part.AddComponent<CapsuleCollider>().SetRadius(0.15f);
    }
    // The switch is static and not tied to this world, so it applies beyond this benchmark. It is
    // set before the first step and query, so both see the chosen mode.
    PhysicsDetail::StaticIndex::SetEnabled(state.range(0) != 0);
    for (int i = 0; i < 5; ++i) {
        physics.PhysicsStep(world, 0.02f);
    }
    std::vector<Vec3> spots;
    for (int i = 0; i < 256; ++i) {
        // At height 0.35 a sphere of radius 0.3 hangs 0.05 m above the ground, so the 0.3 m
        // downward cast can reach it.
        spots.push_back({rng.Range(-18, 18), 0.35f, rng.Range(-18, 18)});
    }
    std::array<Collider*, 8> found{};
    const std::uint32_t mask = LayerMask::Of(Scenery);
    std::size_t i = 0;
    std::int64_t hits = 0;
    RaycastHit first;
    physics.SphereCast(spots[0], 0.3f, {0, -1, 0}, first, 0.3f, mask, QueryTriggers::Ignore);   // builds the index
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        const Vec3& at = spots[i++ & 255];
        RaycastHit hit;
        // The three queries share one counter: each cast adds at most 1, and the overlap adds the
        // number of colliders it reports. Both modes walk the same spots, so `hits` should be
        // compared between index:0 and index:1 over equal numbers of passes.
        hits += physics.SphereCast(at, 0.3f, {0, -1, 0}, hit, 0.3f, mask, QueryTriggers::Ignore) ? 1 : 0;
        hits += physics.OverlapSphereNonAlloc(at + Vec3(0, 0.6f, 0), 1.0f, found, mask, QueryTriggers::Ignore);
        hits += physics.Raycast(at + Vec3(0, 0.5f, 0), {1, 0, 0}, hit, 0.8f, mask, QueryTriggers::Ignore) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    AllocCounter::Report(state, before);
    // Turned back on so that the index:0 run does not leave the static index off for whatever runs
    // next in the process.
    PhysicsDetail::StaticIndex::SetEnabled(true);
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Physics_SceneryQueries)->ArgName("index")->Arg(0)->Arg(1);

} // namespace
