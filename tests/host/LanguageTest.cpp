/*
 * Checks how locale names become numeric language ids and how the environment picks one. The first
 * test hands names straight to languageIdForLocale; the second calls userDefaultUILanguage, which
 * reads the variables itself. There the ScopedEnv objects and their scopes decide what each call
 * sees.
 */
#include <gtest/gtest.h>

#include "host/Language.h"
#include "tests/host/HostTestSupport.h"

namespace kelvra::host {
namespace {

using testing::ScopedEnv;

TEST(LanguageTest, LocaleNamesGiveTheDevicesLanguageIds) {
    struct Case {
        const char* locale;
        uint16_t id;
    };
    // A name with no known language, the empty one included, gives 0x0409. Letter case and a
    // hyphen in place of the underscore do not matter.
    const Case cases[] = {
        {"cs_CZ.UTF-8", 0x0405},
        {"de_DE.UTF-8", 0x0407},
        {"de_AT", 0x0C07},
        {"es_ES.UTF-8", 0x0C0A},
        {"es_MX", 0x080A},
        {"fr_FR.UTF-8@euro", 0x040C},
        {"fr_CA", 0x0C0C},
        {"pt_PT", 0x0816},
        {"pt_BR.UTF-8", 0x0416},
        {"en_US.UTF-8", 0x0409},
        {"en_GB", 0x0809},
        {"it_IT", 0x0410},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"C.UTF-8", 0x0409},
        {"xx_YY", 0x0409},
        {"", 0x0409},
        {"DE-de", 0x0407},
    };
    for (const Case& c : cases)
        EXPECT_EQ(languageIdForLocale(c.locale), c.id) << c.locale;
    // The shell keys its texts on the primary language.
    EXPECT_EQ(primaryLanguage(languageIdForLocale("pt_BR")), 22);
    // Both Portuguese ids, 0x0416 and 0x0816, hold 0x16 in their low ten bits, which is 22.
    EXPECT_EQ(primaryLanguage(languageIdForLocale("pt_PT")), 22);
    EXPECT_EQ(primaryLanguage(languageIdForLocale("es_MX")), 10);
}

TEST(LanguageTest, TheLocaleVariablesAreReadInTheirOrder) {
    ScopedEnv all("LC_ALL", "fr_FR.UTF-8");
    ScopedEnv messages("LC_MESSAGES", "de_DE.UTF-8");
    ScopedEnv lang("LANG", "cs_CZ.UTF-8");
    EXPECT_EQ(userDefaultUILanguage(), 0x040C);
    {
        ScopedEnv noAll("LC_ALL", nullptr);
        EXPECT_EQ(userDefaultUILanguage(), 0x0407);
        // An empty value counts as unset, so the search moves on to LANG.
        ScopedEnv noMessages("LC_MESSAGES", "");
        EXPECT_EQ(userDefaultUILanguage(), 0x0405);
        ScopedEnv noLang("LANG", nullptr);
        EXPECT_EQ(userDefaultUILanguage(), kLanguageEnglishUs);
    }
}

} // namespace
} // namespace kelvra::host
