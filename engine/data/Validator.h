#pragma once
// Validator: loads every data asset, template and scene below a folder the way the game would
// and lists every problem, one line each ("<file>#<json pointer>: <message>").
#include <string>
#include <vector>

namespace Engine {

// Returns the problems found, sorted and without repeats; empty when the folder is clean.
std::vector<std::string> ValidateAssets(const std::string& folder);

} // namespace Engine
