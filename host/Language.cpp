/*
 * Picks a language id from a locale name. userDefaultUILanguage finds the first locale variable
 * with a value, and languageIdForLocale normalises it and takes the first match in kKnown, so the
 * table's order matters.
 */
#include "host/Language.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace kelvra::host {
namespace {

struct Known {
    const char* locale; // language, or language_TERRITORY for a territory with its own id
    uint16_t id;
};

// Territory entries come before their language's default.
constexpr Known kKnown[] = {
    {"cs", 0x0405},    {"de_at", 0x0C07}, {"de_ch", 0x0807}, {"de", 0x0407},    {"en_gb", 0x0809},
    {"en_au", 0x0C09}, {"en_ca", 0x1009}, {"en", 0x0409},    {"es_mx", 0x080A}, {"es", 0x0C0A},
    {"fr_be", 0x080C}, {"fr_ca", 0x0C0C}, {"fr_ch", 0x100C}, {"fr", 0x040C},    {"pt_br", 0x0416},
    {"pt", 0x0816},    {"it", 0x0410},    {"nl", 0x0413},    {"pl", 0x0415},    {"ru", 0x0419},
    {"sv", 0x041D},    {"da", 0x0406},    {"fi", 0x040B},    {"nb", 0x0414},    {"no", 0x0414},
    {"hu", 0x040E},    {"el", 0x0408},    {"tr", 0x041F},    {"ja", 0x0411},    {"ko", 0x0412},
    {"zh_tw", 0x0404}, {"zh", 0x0804},
};

} // namespace

uint16_t languageIdForLocale(std::string_view locale) {
    // "de_DE.UTF-8@euro" -> "de_de"
    std::string name;
    for (char c : locale) {
        if (c == '.' || c == '@') break;
        // "pt-BR" becomes "pt_br", so table keys must be lower case with an underscore.
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c == '-' ? '_' : c)));
    }
    std::string language = name.substr(0, name.find('_'));
    for (const Known& known : kKnown) {
        std::string_view key = known.locale;
        // A key with a territory must equal the whole name, a plain one only the language: "de_de"
        // passes over "de_at" and "de_ch" and matches "de", 0x0407.
        if (key.find('_') != std::string_view::npos ? name == key : language == key) return known.id;
    }
    return kLanguageEnglishUs;
}

uint16_t userDefaultUILanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable with a value decides: LC_ALL=C gives US English even when LANG names
        // German.
        if (value && *value) return languageIdForLocale(value);
    }
    return kLanguageEnglishUs;
}

} // namespace kelvra::host
