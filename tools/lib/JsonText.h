#pragma once
// Parses a data source's JSON text (comments allowed). A key given twice in one object is refused: the
// parser would keep only the last and silently drop what the first held.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace kelvra::tools {

struct JsonDuplicateKey : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws nlohmann::json::parse_error for malformed text, JsonDuplicateKey for a repeated key.
nlohmann::json ParseJsonText(const std::string& text);

} // namespace kelvra::tools
