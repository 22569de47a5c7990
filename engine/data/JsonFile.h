#pragma once
// Reads one authored JSON document whole, refusing what the plain parser would let through:
// a file beyond the size limit (checked before it is read), and a key given twice in one object
// (the parser would silently keep the last).
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace Engine {

// Largest asset, template or scene file read (16 MiB). Authored documents are a few kilobytes;
// the limit only stops a stray or hostile file from being read into memory.
constexpr std::uintmax_t MaxDocumentBytes = std::uintmax_t{16} * 1024 * 1024;

// On failure returns false and sets `problem` to one line: "<file>#<json pointer>: <message>".
bool ReadJsonFile(const std::string& file, nlohmann::json& out, std::string& problem);

} // namespace Engine
