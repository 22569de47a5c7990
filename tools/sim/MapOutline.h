#pragma once
// The top-down outline of a map, drawn under the report's heat maps: the footprint of every
// solid box collider of the map's scene (triggers such as the out-of-bounds volume left out),
// in world x and z.
//
//   MapOutline outline;
//   if (LoadMapOutline(assetsDir, "Courtyard", outline, error)) ... outline.boxes ...
#include <string>
#include <vector>

namespace Sim {

struct OutlineBox {
    std::vector<std::pair<double, double>> corners;   // x, z, around the footprint
    double top = 0.0;                                  // world height of the box's top
};

struct MapOutline {
    std::vector<OutlineBox> boxes;
    double minX = 0.0, maxX = 0.0, minZ = 0.0, maxZ = 0.0;
};

// Finds the map whose title is `title` under `assetsDir`/Maps, reads its scene and collects the
// boxes. False with `error` set (the file, and the JSON pointer when the file does not fit).
bool LoadMapOutline(const std::string& assetsDir, const std::string& title, MapOutline& out, std::string& error);

} // namespace Sim
