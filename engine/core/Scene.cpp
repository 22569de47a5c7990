#include "engine/core/Scene.h"

#include "engine/core/SceneObject.h"

namespace Engine {

Scene::Scene(World& world, std::string name, std::int32_t id) : m_world(world), m_name(std::move(name)), m_id(id)
{
    m_roots.reserve(RootRoom);
}

Scene::~Scene()
{
    // The world runs the destruction hooks before a scene goes; what is left is plain memory.
    for (SceneObject* root : m_roots) {
        delete root;
    }
}

} // namespace Engine
