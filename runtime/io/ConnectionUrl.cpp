/*
 * Splits a URL into substrings by index arithmetic over its UTF-16 units. ParseConnectionURL first
 * clears its outputs, so an early return leaves nulls and port 0, then finds the delimiters, and
 * only then allocates the parts. A search that finds nothing yields -1, which the parser turns
 * into an end index, a zero port or a null query.
 */
#include "runtime/io/ConnectionUrl.h"

#include <algorithm>

#include "runtime/lang/String.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {
namespace {

void reportBadUrl() {
    DebugPrintf("ParseConnectionURL\n");
    printStackTrace();
}

// The first index of unit at or after from; -1 when none.
int32_t find(const char16_t* chars, int32_t length, char16_t unit, int32_t from) {
    for (int32_t i = std::max(from, 0); i < length; ++i)
        if (chars[i] == unit) return i;
    return -1;
}

// C atoi over units begin..end-1: white space, a sign, digits; saturates instead of overflowing.
int32_t atoiUnits(const char16_t* chars, int32_t begin, int32_t end) {
    int32_t i = begin;
    while (i < end && (chars[i] == u' ' || (chars[i] >= u'\t' && chars[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < end && (chars[i] == u'+' || chars[i] == u'-')) negative = chars[i++] == u'-';
    int64_t value = 0;
    // The cap of 2147483648 keeps the next multiplication within 64 bits and still lets a minus
    // sign reach INT32_MIN exactly.
    for (; i < end && chars[i] >= u'0' && chars[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (chars[i] - u'0'), int64_t{INT32_MAX} + 1);
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

void ParseConnectionURL(String* url, String** protocol, String** host, int32_t* port, String** file,
                        String** query, String** ref) {
    *protocol = *host = *file = *query = *ref = nullptr;
    *port = 0;
    if (!url) {
        reportBadUrl();
        return;
    }
    // Every index is found before the first allocation, which may move the characters.
    const char16_t* chars = url->chars();
    const int32_t length = url->length();
    int32_t i = -1;
    for (int32_t at = 0; at + 3 <= length; ++at)
        if (chars[at] == u':' && chars[at + 1] == u'/' && chars[at + 2] == u'/') {
            i = at;
            break;
        }
    if (i < 0) {
        reportBadUrl();
        return;
    }
    const int32_t hostStart = i + 3;
    int32_t slash = find(chars, length, u'/', hostStart);
    // Without a '/', the end of the text stands in: the file becomes the empty substring at
    // length, and the search for '?' starts past the end, so the query stays null.
    if (slash < 0) slash = length;
    int32_t colon = find(chars, length, u':', hostStart);
    if (colon > slash) colon = -1;
    const int32_t hostEnd = colon < 0 ? slash : colon;
    const int32_t portValue = colon < 0 ? 0 : atoiUnits(chars, colon + 1, slash);
    const int32_t q = find(chars, length, u'?', slash + 1);
    const int32_t fileEnd = q < 0 ? length : q;

    *port = portValue;
    *protocol = url->substring(0, i);
    *host = url->substring(hostStart, hostEnd);
    *file = url->substring(slash, fileEnd);
    if (q >= 0) *query = url->substring(q);
}

} // namespace kelvra
