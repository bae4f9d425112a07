/*
 * Packs chain records into bytes: check tests the fields of a record, then they are appended in
 * storage order. A bad value throws, so the caller never receives a partly filled buffer.
 */
#include "tools/lib/LevelObjectRecords.h"

#include <string>

namespace kelvra::tools {

namespace {

void check(int v, int lo, int hi, const char* what) {
    if (v < lo || v > hi)
        throw LevelObjectRecordError(std::string("level object record: ") + what + " " + std::to_string(v) +
                                     " outside " + std::to_string(lo) + ".." + std::to_string(hi));
}

// Two's complement, low byte first: -2 gives FE FF.
void put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

} // namespace

std::vector<uint8_t> levelObjectRecordBytes(const std::vector<LevelObjectRecordSource>& records) {
    std::vector<uint8_t> out;
    for (const LevelObjectRecordSource& r : records) {
        // The tests come before the record's first write because the casts below would quietly cut
        // a value that is too large.
        check(r.x, -32768, 32767, "x");
        check(r.y, -32768, 32767, "y");
        check(r.kind, -128, 127, "kind");
        check(r.count, 0, 255, "point count");
        check(r.halfSpacing, 0, 255, "half spacing");
        check(r.paramA, -32768, 32767, "paramA");
        check(r.paramB, 0, 255, "paramB");
        check(r.paramC, 5, 260, "paramC");
        check(r.attachIndex, -128, 127, "attach index");
        check(r.value, -32768, 32767, "value");
        put16(out, r.x);
        put16(out, r.y);
        out.push_back(static_cast<uint8_t>(r.kind & 0xFF));
        out.push_back(static_cast<uint8_t>(r.count));
        out.push_back(static_cast<uint8_t>(r.halfSpacing));
        put16(out, r.paramA);
        out.push_back(static_cast<uint8_t>(r.paramB));
        // Moves 5..260 onto 0..255 so that it fits a byte: 260 is stored as 255.
        out.push_back(static_cast<uint8_t>(r.paramC - 5));
        out.push_back(static_cast<uint8_t>(r.attachIndex & 0xFF));
        put16(out, r.value);
    }
    return out;
}

} // namespace kelvra::tools
