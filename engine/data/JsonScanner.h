#pragma once
// A quick reader for the well-formed JSON that authored documents are, two to four times cheaper
// than nlohmann's parser on them (BM_Document_Read).
//
// It gives exactly the document nlohmann's strict parser gives (unsigned and signed integers
// where it makes them, doubles correctly rounded, strings checked as UTF-8 byte for byte), and
// vouches for nothing else: on a fault, a key given twice in one object, or a form it leaves to
// nlohmann (a \u escape, a byte order mark, a number it cannot convert alone), it returns false
// and the caller parses the text with nlohmann, which says what is wrong.
#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace Engine {

// On false, `out` holds no meaningful value.
bool ScanJson(std::string_view text, nlohmann::json& out);

} // namespace Engine
