#pragma once
// Natives of java.lang.Integer and java.lang.Long: decimal parsing by the C library's atoi rule and
// the number texts. The wrapper classes of the class library forward their statics here.
//
// Parsing never raises: text that is no number gives 0, a number followed by other characters gives
// its leading digits, and only radix 10 exists (another radix is reported and ignored).
#include <cstdint>

namespace kelvra {

class String;

// The atoi rule over 8-bit text: optional leading white space (space, \t, \n, \v, \f, \r), an
// optional sign, then decimal digits up to the first other byte; 0 when there are none.
//
// Digits beyond the 32-bit range wrap, as a 32-bit device's atoi does: the digits are accumulated
// modulo 2^32 and the sign applied last, so "2147483648" gives -2147483648, "4294967297" gives 1 and
// "-4294967295" gives 1. (The host's atoi leaves such texts undefined.)
int32_t parseIntText(const char* text);

class IntegerNatives {
  public:
    // parseIntText of the string's C text (toCText). A null string is reported and gives 0.
    static int32_t parseInt(String* string);
    // A radix other than 10 prints "base == 10" and the stack trace, then parses in base 10.
    static int32_t parseInt(String* string, int32_t radix);

    static String* toString(int32_t value);       // "%d"
    static String* toHexString(int32_t value);    // "%x" of the unsigned value: -1 gives "ffffffff"
    static String* toBinaryString(int32_t value); // unsigned binary digits without leading zeros
};

class LongNatives {
  public:
    // The 32-bit result of the int parse, sign-extended: longs parse in the int range only.
    static int64_t parseLong(String* string);
    static int64_t parseLong(String* string, int32_t radix);

    static String* toString(int64_t value); // full signed 64-bit decimal
};

// The text a float gets when a string is built from it: "%f" of the value widened to double.
String* floatToString(float value);

} // namespace kelvra
