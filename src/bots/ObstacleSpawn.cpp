#include "src/bots/ObstacleSpawn.h"

#include "src/core/ObjectPool.h"
#include "src/core/Random.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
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
    static std::vector<PatrolObstacle*> live = [] {
        std::vector<PatrolObstacle*> v;
        v.reserve(64);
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
        if (obstacle->Owner() == &character) {
            continue;
        }
        Vec3 offset = obstacle->GetTransform().GetPosition() - position;
        offset.y = 0.0f;
        const float distance = Math::Magnitude(offset);
        if (distance >= obstacle->m_Radius || Math::Dot(offset, forward) <= 0.0f) {
            continue;   // out of reach, or already behind
        }
        // Away from the marker's side, harder the closer it is; dead ahead goes right.
        const float across = Math::Dot(offset, right);
        const float away = across > 0.0f ? -1.0f : 1.0f;
        side += away * (1.0f - distance / obstacle->m_Radius);
    }
    return Math::Clamp(side, -1.0f, 1.0f);
}

// --- ObstacleSpawn -------------------------------------------------------------------------------

void ObstacleSpawn::OnCreate()
{
    m_spawnTime = std::numeric_limits<double>::max();
    SetEnabled(false);
}

void ObstacleSpawn::OnEnable() { m_spawnTime = Engine::Time::Now() + m_SpawnRate.GetRandom(); }

void ObstacleSpawn::OnDisable() { DestroyObstacle(); }

void ObstacleSpawn::OnUpdate()
{
    const double now = Engine::Time::Now();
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
    const Engine::TemplateRef& original =
        m_ObstacleTemplates[static_cast<std::size_t>(Corekit::Random::RangeInt(0, static_cast<int>(m_ObstacleTemplates.size())))];
    const Engine::Transform& self = GetTransform();
    Engine::SceneObject* obstacle = Corekit::ObjectPool::Get(original, self.TransformPoint(m_SpawnOffset), self.GetRotation());
    if (!obstacle) {
        return;
    }
    if (PatrolObstacle* marker = obstacle->GetComponent<PatrolObstacle>()) {
        marker->SetOwner(&GetSceneObject());
    }
    m_spawnedObstacle = obstacle;
    m_destroyTime = Engine::Time::Now() + m_DestroyRate.GetRandom();
}

void ObstacleSpawn::DestroyObstacle()
{
    Engine::SceneObject* obstacle = m_spawnedObstacle.Get();
    if (!obstacle) {
        return;
    }
    // Back to the pool (which deactivates it, so it leaves the sidestep at once): a marker
    // every second per bot must not cost a clone each time.
    Corekit::ObjectPool::Return(*obstacle);
    m_spawnedObstacle = nullptr;
    m_spawnTime = Engine::Time::Now() + m_SpawnRate.GetRandom();
}

} // namespace Controller::Bots
