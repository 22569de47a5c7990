/*
 * Drops patrol markers in front of a bot and computes how far others should step aside for them.
 * ObstacleSpawn alternates between two timers, a wait and a lifetime, and reuses one instance per
 * template. PatrolObstacle components enter a shared list while enabled, and Sidestep reads that
 * list, skipping markers that are switched off or belong to the asking character. Retiring a
 * marker only clears its live flag; the objects are destroyed together with the spawner.
 */
#include "src/bots/ObstacleSpawn.h"

#include "src/core/ObjectPool.h"
#include "src/core/Random.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"

#include <cmath>
#include <limits>

namespace Controller::Bots {

namespace Math = Engine::Math;
using Engine::Vec3;

namespace {

// The live markers; a match has at most one per bot.
std::vector<PatrolObstacle*>& LiveObstacles()
{
    // The lambda runs once, on the first call, so the reservation is made a single time and the
    // list then lives for the rest of the program.
    static std::vector<PatrolObstacle*> live = [] {
        std::vector<PatrolObstacle*> v;
        v.reserve(256);
        return v;
    }();
    return live;
}

} // namespace

// --- PatrolObstacle ------------------------------------------------------------------------------

void PatrolObstacle::OnEnable() { LiveObstacles().push_back(this); }

void PatrolObstacle::OnDisable()
{
    auto& live = LiveObstacles();
    std::erase(live, this);
}

float PatrolObstacle::Sidestep(const Engine::SceneObject& character, const Vec3& position, const Vec3& forward)
{
    float side = 0.0f;
    const Vec3 right = Math::Cross(Math::Up, forward);
    for (const PatrolObstacle* obstacle : LiveObstacles()) {
        if (!obstacle->IsLive() || obstacle->Owner() == &character) {
            continue;
        }
        Vec3 offset = obstacle->GetTransform().GetPosition() - position;
        offset.y = 0.0f;
        const float distance = Math::Magnitude(offset);
        // This test also keeps the division below valid: with a radius of 0 the distance is never
        // smaller, so the marker is skipped.
        if (distance >= obstacle->m_Radius || Math::Dot(offset, forward) <= 0.0f) {
            continue;   // out of reach, or already behind
        }
        // Away from the marker's side, harder the closer it is; dead ahead goes right.
        const float across = Math::Dot(offset, right);
        const float away = across > 0.0f ? -1.0f : 1.0f;
        // The push grows linearly from 0 at the rim to 1 at the centre: with radius 1.2, a marker
        // 0.3 m away on the right adds -0.75, a step to the left. Several markers add up, which is
        // why the sum is clamped.
        side += away * (1.0f - distance / obstacle->m_Radius);
    }
    return Math::Clamp(side, -1.0f, 1.0f);
}

// --- ObstacleSpawn -------------------------------------------------------------------------------

void ObstacleSpawn::OnCreate()
{
    // The spawner starts switched off with a spawn time that is never reached; OnEnable sets the
    // real one.
    m_spawnTime = std::numeric_limits<double>::max();
    m_instances.resize(m_ObstacleTemplates.size());   // at load, not at a bot's first spawn in play
    SetEnabled(false);
}

void ObstacleSpawn::OnEnable() { m_spawnTime = Engine::Time::Now() + m_SpawnRate.GetRandom(); }

void ObstacleSpawn::OnDisable() { DestroyObstacle(); }

void ObstacleSpawn::OnDestroy()
{
    for (const Engine::Ref<Engine::SceneObject>& instance : m_instances) {
        if (Engine::SceneObject* obstacle = instance.Get()) {
            Engine::World::Current().Destroy(*obstacle);
        }
    }
    m_instances.clear();
}

void ObstacleSpawn::OnUpdate()
{
    const double now = Engine::Time::Now();
    // Expiry is handled first because DestroyObstacle starts the next wait. A marker dropped at
    // 10.0 s with a lifetime of 1.5 s goes at 11.5 s, and with a wait of 0.7 s the next comes at
    // 12.2 s.
    if (m_spawnedObstacle.Get() && now >= m_destroyTime) {
        DestroyObstacle();
    }
    if (!m_spawnedObstacle.Get() && now >= m_spawnTime) {
        SpawnObstacle();
    }
}

void ObstacleSpawn::SpawnObstacle()
{
    if (m_ObstacleTemplates.empty()) {
        return;
    }
    // The index is used unchecked below, so this relies on RangeInt excluding its upper bound.
    const auto index = static_cast<std::size_t>(Corekit::Random::RangeInt(0, static_cast<int>(m_ObstacleTemplates.size())));
    m_instances.resize(m_ObstacleTemplates.size());   // made at load; a no-op unless the templates changed
    const Engine::Transform& self = GetTransform();
    const Engine::Vec3 at = self.TransformPoint(m_SpawnOffset);
    // Empty on the first drop of this template, or if the instance has been destroyed since;
    // either way a new one is fetched.
    Engine::SceneObject* obstacle = m_instances[index].Get();
    if (!obstacle) {
        obstacle = Corekit::ObjectPool::Get(m_ObstacleTemplates[index], at, self.GetRotation());
        if (!obstacle) {
            return;
        }
        m_instances[index] = obstacle;
    }
    obstacle->GetTransform().SetPositionAndRotation(at, self.GetRotation());
    if (PatrolObstacle* marker = obstacle->GetComponent<PatrolObstacle>()) {
        marker->SetOwner(&GetSceneObject());
        marker->SetLive(true);
    }
    m_spawnedObstacle = obstacle;
    m_destroyTime = Engine::Time::Now() + m_DestroyRate.GetRandom();
}

void ObstacleSpawn::DestroyObstacle()
{
    // With no marker out, the method returns before touching the spawn timer, so a repeated call
    // doesn't prolong the wait.
    Engine::SceneObject* obstacle = m_spawnedObstacle.Get();
    if (!obstacle) {
        return;
    }
    // Kept for the next drop; no longer sidestepped from now on.
    if (PatrolObstacle* marker = obstacle->GetComponent<PatrolObstacle>()) {
        marker->SetLive(false);
    }
    m_spawnedObstacle = nullptr;
    m_spawnTime = Engine::Time::Now() + m_SpawnRate.GetRandom();
}

} // namespace Controller::Bots
