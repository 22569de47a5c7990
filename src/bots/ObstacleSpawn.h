#pragma once
// Patrol obstacles: while a bot patrols it drops a short-lived marker 2 m ahead of itself
// (ObstacleSpawn). A marker (PatrolObstacle) keeps the bot's teammates from walking in single
// file: a teammate whose path leads into a live marker sidesteps it (PatrolObstacle::Sidestep,
// read by the path-following movement), so a group spreads out instead of treading in one line.
// Markers are sight- and shot-neutral: they have no collider. Each bot clones one instance of
// each template (from the object pool) the first time it drops it and then only moves it and
// switches it live or not, so dropping markers costs nothing in steady play.
#include "src/core/MinMax.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/Template.h"
#include "engine/math/Types.h"

#include <vector>

namespace Controller::Bots {

class PatrolObstacle final : public Engine::Component {
public:
    float m_Radius = 1.2f;   // metres around the marker that teammates sidestep

    // The bot that dropped it (null: nobody's, sidestepped by everyone).
    Engine::SceneObject* Owner() const { return m_owner.Get(); }
    void SetOwner(Engine::SceneObject* owner) { m_owner = owner; }
    // Only a live marker is sidestepped.
    bool IsLive() const { return m_live; }
    void SetLive(bool live) { m_live = live; }

    // Sideways input (local x, -1..1) that steers a character at `position` facing `forward`
    // around the live markers of others within their radius; 0 when none is near.
    static float Sidestep(const Engine::SceneObject& character, const Engine::Vec3& position, const Engine::Vec3& forward);

    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Ref<Engine::SceneObject> m_owner;
    bool m_live = true;
};

class ObstacleSpawn final : public Engine::Component {
public:
    Utils::FloatMinMax m_SpawnRate{0.5f, 1.0f};     // wait before the next obstacle, seconds
    Utils::FloatMinMax m_DestroyRate{1.0f, 2.0f};   // lifetime of one, seconds
    std::vector<Engine::TemplateRef> m_ObstacleTemplates;
    Engine::Vec3 m_SpawnOffset{0.0f, 0.0f, 2.0f};   // bot-local

    Engine::SceneObject* SpawnedObstacle() const { return m_spawnedObstacle.Get(); }

    void SpawnObstacle();
    void DestroyObstacle();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    // The bot's markers go with it.
    void OnDestroy() override;

private:
    Engine::Ref<Engine::SceneObject> m_spawnedObstacle;
    std::vector<Engine::Ref<Engine::SceneObject>> m_instances;   // one per template, made on first use
    double m_destroyTime = 0.0;
    double m_spawnTime = 0.0;
};

} // namespace Controller::Bots
