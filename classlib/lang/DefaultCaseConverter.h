#pragma once
// The platform's only case converter: the case and digit tables behind java.lang.Character. It knows
// ASCII and Latin-1; every other unit is neither upper nor lower case and no digit.
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class com_sun_cldc_i18n_uclc_DefaultCaseConverter : public Object {
  public:
    com_sun_cldc_i18n_uclc_DefaultCaseConverter()
        : Object(Cls::com_sun_cldc_i18n_uclc_DefaultCaseConverter) {}

    // 97-122, 223-246 and 248-255.
    static bool isLowerCase(char16_t c);
    // 65-90, 192-214 and 216-222 (215, the multiplication sign, is in neither range).
    static bool isUpperCase(char16_t c);
    // 48-57 only; other scripts' digits are not digits here.
    static bool isDigit(char16_t c);
    // c + 32 for an upper-case unit, else c.
    static char16_t toLowerCase(char16_t c);
    // c - 32 for a lower-case unit, else c. The two Latin-1 letters without an upper-case partner
    // move too: 223 becomes 191 and 255 becomes 223.
    static char16_t toUpperCase(char16_t c);
    // The value of c as a digit of the radix (2 to 36), or -1. Letters count from 10, Latin-1 letters
    // included by their low five bits (192 gives 9, 193 gives 10).
    static int32_t digit(char16_t c, int32_t radix);
};

} // namespace kelvra
