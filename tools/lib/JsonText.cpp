/*
 * Parses JSON with comments allowed and refuses a repeated key, which the library by itself
 * accepts without an error.
 */
#include "tools/lib/JsonText.h"

#include <set>
#include <vector>

namespace kelvra::tools {

nlohmann::json ParseJsonText(const std::string& text) {
    using Event = nlohmann::json::parse_event_t;
    // The keys seen so far in each object being read, innermost last.
    std::vector<std::set<std::string>> open;
    // Each object has its own key set, pushed at its start and popped at its end: {"a":{"a":1}}
    // passes, {"a":1,"a":2} throws.
    auto check = [&open](int, Event event, nlohmann::json& parsed) {
        switch (event) {
        case Event::object_start:
            open.emplace_back();
            break;
        case Event::object_end:
            if (!open.empty()) open.pop_back();
            break;
        case Event::key:
            if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second)
                throw JsonDuplicateKey("the key \"" + parsed.get<std::string>() + "\" is given twice in one object");
            break;
        default:
            break;
        }
        // Returning false would drop the value from the result.
        return true;
    };
    return nlohmann::json::parse(text, check, true, /*ignore_comments=*/true);
}

} // namespace kelvra::tools
