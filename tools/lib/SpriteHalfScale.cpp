#include "tools/lib/SpriteHalfScale.h"

#include <algorithm>

namespace kelvra::tools {

namespace {

// A half-size edge pair: the start halved and the length up to the halved end, at least 1 when it had
// any.
void halveSpan(int& start, int& length) {
    const int end = start + length;
    start /= 2;
    length = length > 0 ? std::max(1, end / 2 - start) : 0;
}

} // namespace

SheetImage halveSheet(const SheetImage& sheet) {
    SheetImage half;
    half.width = sheet.width / 2;
    half.height = sheet.height / 2;
    half.argb.resize(size_t(half.width) * size_t(half.height));
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
            half.argb[size_t(y) * size_t(half.width) + size_t(x)] =
                sheet.argb[size_t(2 * y) * size_t(sheet.width) + size_t(2 * x)];
    return half;
}

void halveSpriteDescription(SpriteSource& d) {
    for (SpriteModule& m : d.modules) {
        if (m.kind == 0) {
            halveSpan(m.x, m.width);
            halveSpan(m.y, m.height);
            continue;
        }
        m.width = m.width > 0 ? std::max(1, m.width / 2) : 0;
        m.height = m.height > 0 ? std::max(1, m.height / 2) : 0;
        // Triangles give their points; arcs give angles, which stay.
        if (m.kind >= 6)
            for (int& p : m.params)
                p /= 2;
    }
    for (SpriteFModule& fm : d.fmodules) {
        fm.x /= 2;
        fm.y /= 2;
    }
    for (auto& r : d.rectTable)
        for (int& v : r)
            v /= 2;
    for (SpriteFrame& f : d.frames)
        for (int& v : f.rect)
            v /= 2;
    for (SpriteAFrame& a : d.aframes) {
        a.x /= 2;
        a.y /= 2;
    }
}

} // namespace kelvra::tools
