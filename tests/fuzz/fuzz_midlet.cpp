// Fuzz target: arbitrary bytes as "app.jad", the MIDlet properties, read from the archive in the data
// folder as the program reads them. Loading must never crash, and the table must hold exactly what the
// file's lines say: for each line with a ':' the key before the first ':' and the value after it, both
// trimmed, the last line of a key winning; any other key answers "PROPERTY VALUE EMPTY".
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "classlib/io/ResourceArchive.h"
#include "classlib/midlet/MIDlet.h"
#include "classlib/util/Hashtable.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Exceptions.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace kelvra;
using Text = std::u16string;

ObjectManager* g_manager = nullptr;

// The Java trim: every unit up to ' ' counts as space.
Text trimmed(const Text& t) {
    size_t begin = 0, end = t.size();
    while (begin < end && t[begin] <= u' ')
        ++begin;
    while (end > begin && t[end - 1] <= u' ')
        --end;
    return t.substr(begin, end - begin);
}

// What the file's lines make: ISO-8859-1 text, lines split at '\n'.
std::map<Text, Text> expectedProperties(const uint8_t* data, size_t size) {
    const Text text(data, data + size);
    std::map<Text, Text> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find(u'\n', pos);
        if (eol == Text::npos) eol = text.size();
        const Text line = text.substr(pos, eol - pos);
        const size_t colon = line.find(u':');
        if (colon != Text::npos) out[trimmed(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
        pos = eol + 1;
    }
    return out;
}

// A missing property shows as "<null>", so it differs from an empty value.
Text propertyOf(javax_microedition_midlet_MIDlet* midlet, const Text& key) {
    const String* value = midlet->getAppProperty(fuzz::stringOf(key));
    return value ? fuzz::unitsOf(value) : Text(u"<null>");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_manager = fuzz::startFileRuntime(8u << 20, 64u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    fuzz::writeDataArchiveOf("app.jad", data, size);
    fuzz::resetStaticBlock(true);

    auto* midlet = newObject<javax_microedition_midlet_MIDlet>();
    if (midlet) {
        midlet->init();
        if (exceptionPending(0)) __builtin_trap();
        fuzz::collectNowAndThen(g_manager);

        const std::map<Text, Text> expected = expectedProperties(data, size);
        if (!midlet->properties || midlet->properties->size() != int32_t(expected.size())) __builtin_trap();
        for (const auto& [key, value] : expected)
            if (propertyOf(midlet, key) != value) __builtin_trap();
        if (!expected.count(u"MIDlet-Absent") &&
            propertyOf(midlet, u"MIDlet-Absent") != u"PROPERTY VALUE EMPTY")
            __builtin_trap();
    }

    clearStaticClass();
    fuzz::collectInput(g_manager);
    return 0;
}
