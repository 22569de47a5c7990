/*
 * Builds a top-down outline of a map from its JSON files: the footprint of each solid box on the
 * x-z plane, the height of its top, and the bounds around them all. LoadMapOutline finds the scene
 * by the map's title, then a Walker goes down the object tree and gives each child the world pose
 * of its parent. Each box found is carried into the world by that pose, flattened and reduced to
 * its convex hull. Any failure returns false with a text naming the file, and the caller's outline
 * is replaced only after the entire scene has been read.
 */
#include "MapOutline.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace Sim {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    // Scale comes first, along the box's own axes, then the turn, then the shift. Turning first
    // would stretch a rotated wall along the wrong axis.
    glm::vec3 Apply(const glm::vec3& local) const { return position + rotation * (scale * local); }
};

bool ReadJson(const fs::path& file, json& out, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    // The false turns parse exceptions off: bad text gives a discarded value, which the next line
    // tests.
    out = json::parse(in, nullptr, false);
    if (out.is_discarded()) {
        error = file.string() + ": not JSON";
        return false;
    }
    return true;
}

// Three numbers at `key`, or `fallback` when absent; false when present and not three numbers.
bool ReadVector(const json& object, const char* key, glm::vec3 fallback, glm::vec3& out)
{
    // Set before the look-up, so an absent key needs no further work. A key that is present but
    // null is not absent and fails the array test below.
    out = fallback;
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_array() || it->size() != 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!(*it)[i].is_number()) {
            return false;
        }
        out[i] = (*it)[i].get<float>();
    }
    return true;
}

// The engine's Euler order: roll first, then pitch, then yaw (degrees).
glm::quat Euler(const glm::vec3& degrees)
{
    // The product applies from right to left: z, then x, then y.
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Andrew's monotone chain: the footprint of the box's eight projected corners.
std::vector<std::pair<double, double>> Hull(std::vector<std::pair<double, double>> points)
{
    // Sorting by x and then z is what the chain needs, and it brings equal points together for
    // unique. An upright box projects its upper and lower corners onto the same four points, so
    // eight become four.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) {
        return points;
    }
    // Positive when o, a, b turn left, with x to the right and z up. The loops drop the middle
    // point at 0 as well, so no corner lies on a straight edge.
    const auto cross = [](const auto& o, const auto& a, const auto& b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<double, double>> hull(2 * points.size());
    std::size_t k = 0;
    // The lower chain, from the smallest x to the largest.
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The upper chain, going back. It skips the last point, which is already in, and t keeps it
    // from popping anything of the lower chain.
    for (std::size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
        hull[k++] = points[i - 1];
    }
    // The upper chain ends on the starting point, so the last entry repeats the first. A square
    // leaves k at 5 and keeps 4 corners.
    hull.resize(k - 1);
    return hull;
}

class Walker {
public:
    Walker(MapOutline& out, std::string file) : m_out(out), m_file(std::move(file)) {}

    // Depth first. `pointer` is the JSON pointer of this object, extended at each level for the
    // error texts, and the first failure ends the entire walk.
    bool Walk(const json& object, const Pose& parent, const std::string& pointer, std::string& error)
    {
        if (!object.is_object()) {
            error = m_file + ": " + pointer + " is not an object";
            return false;
        }
        glm::vec3 position, rotation, scale;
        if (!ReadVector(object, "position", glm::vec3(0.0f), position) ||
            !ReadVector(object, "rotation", glm::vec3(0.0f), rotation) ||
            !ReadVector(object, "scale", glm::vec3(1.0f), scale)) {
            error = m_file + ": " + pointer + " has a position, rotation or scale that is not three numbers";
            return false;
        }
        Pose pose;
        pose.position = parent.Apply(position);
        pose.rotation = parent.rotation * Euler(rotation);
        pose.scale = parent.scale * scale;   // boxes of maps are never sheared

        const json components = object.value("components", json::array());
        // Looked for before the loop, because the trigger may stand after the box it belongs to.
        // It drops the boxes of this object only; its children are still walked.
        const bool outOfBounds = std::any_of(components.begin(), components.end(), [](const json& c) {
            return c.is_object() && c.value("type", "") == "RespawnTrigger";
        });
        for (std::size_t i = 0; i < components.size(); ++i) {
            const json& c = components[i];
            if (!c.is_object() || c.value("type", "") != "BoxCollider" || c.value("m_IsTrigger", false) || outOfBounds) {
                continue;
            }
            glm::vec3 center, size;
            if (!ReadVector(c, "m_Center", glm::vec3(0.0f), center) || !ReadVector(c, "m_Size", glm::vec3(1.0f), size)) {
                error = m_file + ": " + pointer + "/components/" + std::to_string(i) + " has an m_Center or m_Size that is not three numbers";
                return false;
            }
            AddBox(pose, center, size);
        }
        const json children = object.value("children", json::array());
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!Walk(children[i], pose, pointer + "/children/" + std::to_string(i), error)) {
                return false;
            }
        }
        return true;
    }

private:
    void AddBox(const Pose& pose, const glm::vec3& center, const glm::vec3& size)
    {
        std::vector<std::pair<double, double>> corners;
        OutlineBox box;
        // Starts below any height, so a box that lies wholly under y = 0 still gets its true top.
        box.top = -std::numeric_limits<double>::infinity();
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the side on x, y and z: i = 5 is binary 101 and gives
            // +x, -y, +z.
            const glm::vec3 local = center + 0.5f * size * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            const glm::vec3 world = pose.Apply(local);
            corners.emplace_back(world.x, world.z);
            box.top = std::max(box.top, double(world.y));
        }
        box.corners = Hull(corners);
        for (const auto& [x, z] : box.corners) {
            // The first corner sets all four bounds. Starting from 0 instead, a map lying at x 9.5
            // to 10.5 would get a minX of 0.
            if (m_first) {
                m_out.minX = m_out.maxX = x;
                m_out.minZ = m_out.maxZ = z;
                m_first = false;
            }
            m_out.minX = std::min(m_out.minX, x);
            m_out.maxX = std::max(m_out.maxX, x);
            m_out.minZ = std::min(m_out.minZ, z);
            m_out.maxZ = std::max(m_out.maxZ, z);
        }
        m_out.boxes.push_back(std::move(box));
    }

    MapOutline& m_out;
    std::string m_file;
    bool m_first = true;
};

} // namespace

bool LoadMapOutline(const std::string& assetsDir, const std::string& title, MapOutline& out, std::string& error)
{
    const fs::path maps = fs::path(assetsDir) / "Maps";
    std::error_code ec;
    std::string sceneName;
    // With the error code given, a missing folder yields no entries, so it ends in the "no map
    // titled" message below.
    for (const fs::directory_entry& entry : fs::directory_iterator(maps, ec)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        json map;
        // A file that cannot be read or parsed is passed over. Its text may stay in `error` even
        // when a later file matches, so `error` means something only when the result is false.
        if (ReadJson(entry.path(), map, error) && map.is_object() && map.value("m_Title", "") == title) {
            if (!map.contains("m_SceneName") || !map["m_SceneName"].is_string()) {
                error = entry.path().string() + ": /m_SceneName is not a scene name";
                return false;
            }
            sceneName = map["m_SceneName"].get<std::string>();
            break;
        }
    }
    if (sceneName.empty()) {
        error = "no map titled '" + title + "' under " + maps.string();
        return false;
    }
    const fs::path sceneFile = fs::path(assetsDir) / (sceneName + ".json");
    json scene;
    if (!ReadJson(sceneFile, scene, error)) {
        return false;
    }
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        error = sceneFile.string() + ": /objects is not a list of objects";
        return false;
    }
    // Filled apart from `out`, so a failure halfway leaves the caller's outline as it was.
    MapOutline outline;
    Walker walker(outline, sceneFile.string());
    for (std::size_t i = 0; i < scene["objects"].size(); ++i) {
        if (!walker.Walk(scene["objects"][i], Pose{}, "/objects/" + std::to_string(i), error)) {
            return false;
        }
    }
    out = std::move(outline);
    return true;
}

} // namespace Sim
