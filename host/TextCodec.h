#pragma once
// Conversions between the runtime's UTF-16 texts and the UTF-8 the desktop takes.
#include <string>
#include <string_view>

namespace kelvra::host {

// UTF-8 for a UTF-16 text. An unpaired surrogate becomes U+FFFD and clears *valid when given.
std::string utf8FromUtf16(std::u16string_view text, bool* valid = nullptr);

// The code points of a UTF-8 text; a malformed sequence becomes U+FFFD.
std::u32string codePointsFromUtf8(std::string_view text);

} // namespace kelvra::host
