#pragma once
// JsonText: writing a JSON string literal by hand, for the few places that stream JSON lines
// without building a document (the event trace, the ad revenue log).
//
//   std::string line = "{\"name\":";
//   Engine::AppendJsonString(name, line);   // quotes, escapes and control characters as \u00XX
#include <string>
#include <string_view>

namespace Engine {

void AppendJsonString(std::string_view text, std::string& out);

} // namespace Engine
