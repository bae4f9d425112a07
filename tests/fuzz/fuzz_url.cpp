// Fuzz target: arbitrary text as a connection URL, through ParseConnectionURL and the HTTP client's own
// URL reading (Connect). Nothing may crash or read outside the text; a URL that parses prints back (as
// protocol://host[:port]file[query]) to a URL that parses to the same parts, and one without "://" gives
// no parts at all. A URL the client accepts names a host.
//
// Input: byte 0 picks how the rest becomes UTF-16 units: even, one byte per unit; odd, two bytes per
// unit (little-endian).
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/io/ConnectionUrl.h"
#include "runtime/io/WinInetHttpClient.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Exceptions.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace kelvra;
using fuzz::stringOf;
using fuzz::unitsOf;
using Text = std::u16string;

ObjectManager* g_manager = nullptr;

struct Parts {
    String* protocol = nullptr;
    String* host = nullptr;
    int32_t port = 0;
    String* file = nullptr;
    String* query = nullptr;
    String* ref = nullptr;
};

Parts parse(String* url) {
    Parts p;
    ParseConnectionURL(url, &p.protocol, &p.host, &p.port, &p.file, &p.query, &p.ref);
    return p;
}

bool sameText(const String* a, const String* b) {
    return (a == nullptr) == (b == nullptr) && unitsOf(a) == unitsOf(b);
}

bool sameParts(const Parts& a, const Parts& b) {
    return sameText(a.protocol, b.protocol) && sameText(a.host, b.host) && a.port == b.port &&
           sameText(a.file, b.file) && sameText(a.query, b.query) && !a.ref && !b.ref;
}

Text printed(const Parts& p) {
    Text out = unitsOf(p.protocol) + u"://" + unitsOf(p.host);
    if (p.port != 0) {
        out += u':';
        for (char c : std::to_string(p.port))
            out += char16_t(c);
    }
    return out + unitsOf(p.file) + unitsOf(p.query);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Bad URLs print a diagnostic line each, which goes to /dev/null.
    g_manager = fuzz::startRuntime(8u << 20, 32u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    Text units;
    if (data[0] & 1) {
        for (size_t i = 1; i + 1 < size; i += 2)
            units += char16_t(data[i] | data[i + 1] << 8);
    } else {
        units.assign(data + 1, data + size);
    }

    String* url = stringOf(units);
    if (url) {
        const Parts first = parse(url);
        clearPendingException();
        fuzz::collectNowAndThen(g_manager);
        if (units.find(u"://") == Text::npos) {
            if (first.protocol || first.host || first.file || first.query || first.port) __builtin_trap();
        } else if (first.protocol && first.host && first.file) {
            const Parts again = parse(stringOf(printed(first)));
            if (!sameParts(first, again)) __builtin_trap();
        }
        clearPendingException();
    }

    WinInetHttpClient client;
    if (client.Connect(units)) {
        if (client.host().empty() || client.port() == 0) __builtin_trap();
    } else if (client.isConnected()) {
        __builtin_trap();
    }
    client.Close();

    clearPendingException();
    fuzz::collectInput(g_manager);
    return 0;
}
