#pragma once
// Text encodings the data builder needs: the modified UTF-8 that the runtime's readUTF takes
// (archive names, string pool), and plain UTF-8 for names and texts written in source files.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::tools {

// U+0000 as C0 80, units up to U+07FF in two bytes, every other unit (surrogates one by one) in
// three.
void appendModifiedUtf8(std::vector<uint8_t>& out, std::u16string_view text);
std::vector<uint8_t> encodeModifiedUtf8(std::u16string_view text);

// The inverse, as strict as readUTF: nullopt for a bad lead byte, a bad or missing continuation.
std::optional<std::u16string> decodeModifiedUtf8(std::span<const uint8_t> bytes);

// Well-formed UTF-8 (no overlong forms, no encoded surrogates) to UTF-16; nullopt otherwise.
std::optional<std::u16string> utf8ToUtf16(std::string_view text);

// For messages: UTF-16 to UTF-8, a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

} // namespace kelvra::tools
