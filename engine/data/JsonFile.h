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

// The top-level "type" string of a document, read only as far as it (authored documents name it
// first), or empty when the document names none. False when the file cannot be read or the
// text before the type is malformed; what comes after the type is checked when the document is
// read whole.
bool PeekDocumentType(const std::string& file, std::string& type);

} // namespace Engine
