/*
 * Converts between runtime strings and numbers by way of C text. Integer and long parsing both end
 * in parseIntText, a 32-bit decimal parser that reports no errors, while the formatting functions
 * fill a local buffer or leave the work to String::valueOf.
 */
#include "runtime/lang/Numbers.h"

#include <cstdio>

#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/StringText.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

namespace {

bool isCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Only radix 10 exists; callers passing another one still get the decimal parse.
void checkRadix(int32_t radix) {
    // Another radix only causes a diagnostic and a stack trace; "ff" with radix 16 then parses as
    // decimal and gives 0.
    if (radix == 10) return;
    DebugPrintf("base == 10\n");
    printStackTrace();
}

String* fromText(const char* text) {
    return String::initFromCString(text);
}

} // namespace

// Skips leading white space, takes at most one sign and stops at the first non-digit, so " -12x"
// gives -12 and text without digits gives 0. Too many digits wrap modulo 2^32: "4294967297" gives
// 1.
int32_t parseIntText(const char* text) {
    if (!text) return 0;
    while (isCSpace(*text))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // Unsigned arithmetic: the wrap past 32 bits is the defined rule, not an overflow.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

// ---- java.lang.Integer ----

int32_t IntegerNatives::parseInt(String* string) {
    if (!string) {
        text::reportNull();
        return 0;
    }
    return parseIntText(toCText(string).c_str());
}

int32_t IntegerNatives::parseInt(String* string, int32_t radix) {
    checkRadix(radix);
    return parseInt(string);
}

String* IntegerNatives::toString(int32_t value) {
    return String::valueOf(value);
}

String* IntegerNatives::toHexString(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(static_cast<uint32_t>(value)));
    return fromText(text);
}

String* IntegerNatives::toBinaryString(int32_t value) {
    // Room for 32 digits and the terminating 0; -1 needs them all.
    char text[33];
    auto bits = static_cast<uint32_t>(value);
    int n = 0;
    // Zeros are skipped until the first 1 is stored, so 5 gives "101". Zero itself stores nothing
    // in the loop and gets its digit afterwards.
    for (int bit = 31; bit >= 0; --bit)
        if (n > 0 || (bits >> bit) & 1u) text[n++] = static_cast<char>('0' + ((bits >> bit) & 1u));
    if (n == 0) text[n++] = '0';
    text[n] = 0;
    return fromText(text);
}

// ---- java.lang.Long ----

int64_t LongNatives::parseLong(String* string) {
    return IntegerNatives::parseInt(string);
}

int64_t LongNatives::parseLong(String* string, int32_t radix) {
    return IntegerNatives::parseInt(string, radix);
}

String* LongNatives::toString(int64_t value) {
    return String::valueOf(value);
}

String* floatToString(float value) {
    char text[kNumberTextSize];
    formatFloatText(value, text, sizeof text);
    return fromText(text);
}

} // namespace kelvra
