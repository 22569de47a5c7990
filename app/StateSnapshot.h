#pragma once
// --state FILE: a JSON snapshot of the running match, written at exit. Per character: actor id,
// nickname, team id, position, yaw, health, alive flag, active abilities and equipped item; plus
// the scores and the current round. Before a match exists it writes what exists.
#include <string>

namespace Engine {
class World;
}

namespace App {

// Builds the snapshot of `world` as a JSON text.
std::string BuildStateSnapshot(const Engine::World& world);
// Writes it to `path`; false with one log line when the file cannot be written.
bool WriteStateSnapshot(const Engine::World& world, const std::string& path);

} // namespace App
