#pragma once
// Scene: a named set of root objects that is loaded and unloaded together. The world keeps one
// extra scene for the objects kept across scene loads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class SceneObject;
class World;

class Scene {
public:
    Scene(World& world, std::string name, std::int32_t id);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& GetName() const { return m_name; }
    std::int32_t GetId() const { return m_id; }
    bool IsLoaded() const { return m_loaded; }
    bool IsKeptAcrossLoads() const { return m_keptAcrossLoads; }
    const std::vector<SceneObject*>& GetRootObjects() const { return m_roots; }
    World& GetWorld() const { return m_world; }

private:
    friend class World;
    World& m_world;
    std::string m_name;
    std::int32_t m_id;
    bool m_loaded = true;
    bool m_keptAcrossLoads = false;
    // Top-level objects before the list grows: pooled clones become roots as they are handed out.
    static constexpr std::size_t RootRoom = 256;
    std::vector<SceneObject*> m_roots;   // owned
};

} // namespace Engine
