#pragma once
// The user's UI language as the device reports it: a language id whose low 10 bits are the primary
// language (9 English, 5 Czech, 7 German, 10 Spanish, 12 French, 22 Portuguese, ...) and whose upper
// bits the sub-language. It comes from the locale: LC_ALL, else LC_MESSAGES, else LANG; a locale we do
// not know, "C", "POSIX" or none at all give US English (0x0409).
#include <cstdint>
#include <string_view>

namespace kelvra::host {

constexpr uint16_t kLanguageEnglishUs = 0x0409;

uint16_t userDefaultUILanguage();
// The same for a locale name such as "de_DE.UTF-8" or "pt_BR".
uint16_t languageIdForLocale(std::string_view locale);
constexpr uint16_t primaryLanguage(uint16_t languageId) {
    return languageId & 0x3FF;
}

} // namespace kelvra::host
