#pragma once
// The one rule for paths that authored data uses to name files (assets, templates, scenes,
// pictures, sounds): relative to a root folder, '/' between folders, and staying inside the root.
//
//   if (std::string problem = AssetPathProblem(root, "Weapons/Rifle", ".json"); !problem.empty()) ...
//
// Refused: an empty path, a NUL byte, a backslash, an absolute path, a ".." step, and a file that
// exists but resolves (through symbolic links) to somewhere outside the root. Content is data:
// it must never be able to name an arbitrary file on the machine.
#include <string>
#include <string_view>

namespace Engine {

// Why `path` cannot name `<root>/<path><suffix>`, or empty when it can. A missing file is not a
// problem here (the caller reports it in its own words).
std::string AssetPathProblem(std::string_view root, std::string_view path, std::string_view suffix = {});

} // namespace Engine
