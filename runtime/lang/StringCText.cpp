#include "runtime/lang/StringCText.h"

#include "runtime/lang/String.h"
#include "runtime/lang/StringText.h"

namespace kelvra {

std::string toCText(String* string) {
    if (!string) {
        text::reportNull();
        return {};
    }
    // The units are read once, into memory the collector does not own: nothing here allocates from
    // the pools, so the data block cannot move while it is read.
    const char16_t* units = string->chars();
    std::string out(static_cast<size_t>(string->length()), '\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<uint8_t>(units[i] & 0xFF));
    return out;
}

} // namespace kelvra
