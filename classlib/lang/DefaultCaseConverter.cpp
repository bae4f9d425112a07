/*
 * Classifies and converts units by fixed numeric ranges, without state; the conversions and the
 * digit lookup rest on the range tests, so changing a range changes them too.
 */
#include "classlib/lang/DefaultCaseConverter.h"

namespace kelvra {

using Converter = com_sun_cldc_i18n_uclc_DefaultCaseConverter;

bool Converter::isLowerCase(char16_t c) {
    return (c >= 97 && c <= 122) || (c >= 223 && c <= 246) || (c >= 248 && c <= 255);
}

bool Converter::isUpperCase(char16_t c) {
    return (c >= 65 && c <= 90) || (c >= 192 && c <= 214) || (c >= 216 && c <= 222);
}

bool Converter::isDigit(char16_t c) {
    return c >= 48 && c <= 57;
}

char16_t Converter::toLowerCase(char16_t c) {
    return isUpperCase(c) ? static_cast<char16_t>(c + 32) : c;
}

char16_t Converter::toUpperCase(char16_t c) {
    return isLowerCase(c) ? static_cast<char16_t>(c - 32) : c;
}

int32_t Converter::digit(char16_t c, int32_t radix) {
    int32_t value = -1;
    if (radix >= 2 && radix <= 36) {
        if (isDigit(c))
            value = c - 48;
        else if (isUpperCase(c) || isLowerCase(c))
            value = (c & 31) + 9;
    }
    // Rejects digits too large for the radix: 'F' (70) gives 6 + 9 = 15, valid in 16 but not in
    // 10. An unsupported radix leaves -1.
    return value < radix ? value : -1;
}

} // namespace kelvra
