/*
 * Decodes packed sprite data into parallel arrays of modules, frames, aframes, animations and
 * palettes, and answers lookups on them. ASprite::load passes a byte offset from one section
 * reader to the next in a fixed order: a reader returns where its section ends, or -1 after noting
 * a reason, and -1 stops the rest. checkReferences then tests the indices that join the sections,
 * because most accessors index the arrays without checks. PackSpriteLoad drives the usual sequence
 * of reading an entry, loading it, adjusting palettes, building cached images and, if asked,
 * dropping the raw pixels.
 */
#include "gamelib/sprite/ASprite.h"

#include <cstring>
#include <vector>

#include "classlib/vm/ObjectFactory.h"
#include "classlib/vm/StaticClass.h"
#include "classlib/vm/StaticInitialiser.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/LibraryValues.h"
#include "gamelib/data/Pack.h"
#include "runtime/lang/System.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

using namespace sprite;

namespace {

// Why the current load was refused; null while it goes well. Game thread only.
const char* g_refusal = nullptr;

// Keeps the first reason of a load, so a later, secondary failure cannot hide the cause that load
// prints. The -1 result lets a reader refuse and leave in one return statement.
int32_t refuse(const char* why) {
    if (!g_refusal) g_refusal = why;
    return -1;
}

// Reads the sprite data with a bound on every read. Elements are reached through the array each time,
// so a compaction during an allocation between reads cannot leave a stale pointer.
class Cursor {
  public:
    Cursor(ByteArray* data, int32_t pos) : m_data(data), m_pos(pos) {}
    bool ok() const { return m_ok; }
    int32_t pos() const { return m_pos; }
    // The sum is taken in 64 bits, so a huge n from the data cannot wrap round and pass the test.
    // Once m_ok is false this stays false, so one failed read makes the later ones fail too. The
    // same test with the size of a whole section lets readers refuse before they allocate.
    bool has(int64_t n) const { return m_ok && m_pos >= 0 && int64_t{m_pos} + n <= m_data->length(); }
    // The readers move the position first and then index back from it. After a failed take they
    // return 0 and the position stays put, so a loop may read several values and test ok() once
    // afterwards.
    int32_t u8() { return take(1) ? uint8_t((*m_data)[m_pos - 1]) : 0; }
    int32_t s8() { return take(1) ? int8_t((*m_data)[m_pos - 1]) : 0; }
    // Low byte first: the bytes 34 12 give 0x1234.
    int32_t u16() {
        return take(2) ? int32_t(uint8_t((*m_data)[m_pos - 2]) | uint8_t((*m_data)[m_pos - 1]) << 8) : 0;
    }
    // Narrowing to 16 bits restores the sign: FE FF reads as 65534 and becomes -2.
    int32_t s16() { return int16_t(uint16_t(u16())); }
    int32_t s32() {
        if (!take(4)) return 0;
        // Built up unsigned, so moving a byte into bit 31 is not a signed overflow.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t((*m_data)[m_pos - 4 + i])) << (8 * i);
        return int32_t(v);
    }
    // n must not be negative, as that would pass the bound test and move the position back.
    // loadImageData refuses negative lengths before it skips them.
    bool skip(int64_t n) { return take(n); }

  private:
    bool take(int64_t n) {
        if (!has(n)) {
            m_ok = false;
            return false;
        }
        m_pos += int32_t(n);
        return true;
    }
    ByteArray* m_data;
    int32_t m_pos;
    bool m_ok = true;
};

// The section's end, or a refusal when the data ended inside it.
int32_t endOf(const Cursor& c) {
    return c.ok() ? c.pos() : refuse("data ends inside a section");
}

// An array object can exist without element storage, so a non-null pointer alone does not prove
// that the allocation worked. An empty array needs no storage. Only the sign of length matters,
// which is why callers may pass r for an array of 4 * r elements.
bool allocated(const Array* array, int32_t length) {
    return array && (length <= 0 || array->rawData());
}

// Hands over the addresses of the fields, not their current values, so arrays assigned later are
// covered without registering again.
void addSpriteRoots(StaticRootTable& table) {
    SpriteStatics& s = spriteStatics();
    table.add(&s.rect);
    table.add(&s.bankKeys);
    table.add(&s.bankOwners);
    table.add(&s.bankNext);
    table.add(&s.bankCapacity);
}

void collectIfAsked() {
    if (spriteStatics().collectAfterLoad) java_lang_System::gc();
}

} // namespace

// Returns -1 for a byte that names no kind, which makes loadModules refuse the data. The record's
// layout depends on its kind, so an unknown one would leave the start of the next record unknown.
int32_t sprite::moduleKindOfByte(int32_t kindByte) {
    switch (kindByte) {
    case 0x00:
        return kImage;
    case 0xFF:
        return kRectOutline;
    case 0xFE:
        return kRectFilled;
    case 0xFD:
        return kMarker;
    case 0xFC:
        return kArcOutline;
    case 0xFB:
        return kArcFilled;
    case 0xFA:
        return kTriangleOutline;
    case 0xF9:
        return kTriangleFilled;
    default:
        return -1;
    }
}

int32_t sprite::kindByteOfModule(int32_t kind) {
    // Ordered by kind number, not by falling byte value: entry 3 is 0xFC and entry 5 is 0xFD. The
    // order must follow the kind constants for this to stay the inverse of moduleKindOfByte.
    static constexpr int32_t bytes[8] = {0x00, 0xFF, 0xFE, 0xFC, 0xFB, 0xFD, 0xFA, 0xF9};
    return kind >= 0 && kind < 8 ? bytes[kind] : -1;
}

SpriteStatics& spriteStatics() {
    static SpriteStatics statics;
    // A function-local static is initialised once, so the root source is added on the first call
    // and not again.
    static bool rooted = (addStaticRootSource(addSpriteRoots), true);
    (void)rooted;
    return statics;
}

void clearSpriteStatics() {
    // Assigns into the existing object instead of replacing it, so the field addresses given to
    // the root table remain valid.
    spriteStatics() = SpriteStatics{};
}

void SpriteStaticInit() {
    SpriteStatics& s = spriteStatics();
    s.collectAfterLoad = true;
    s.rect = newIntArray(4);
}

void registerSpriteCreators() {
    registerObjectCreator(Cls::ASprite, []() -> Object* { return newObject<ASprite>(); });
    staticInitHooks().spriteStaticInit = SpriteStaticInit;
    // Called for its side effect alone: it registers the roots now rather than at the first sprite
    // load.
    spriteStatics();
}

ASprite::ASprite() : Object(Cls::ASprite) {
    // The collector learns of the sprite's references through this list of field addresses. A
    // reference field added to the class belongs here too, or its array could be reclaimed or
    // moved without the field being updated.
    void* const fields[] = {
        &m_moduleStamps,
        &m_charMap,
        &m_moduleX,
        &m_moduleY,
        &m_moduleWidth,
        &m_moduleHeight,
        &m_moduleParams,
        &m_paramIndex,
        &m_frameFModuleCount,
        &m_frameFirstFModule,
        &m_frameRects8,
        &m_frameRects16,
        &m_rectTable8,
        &m_rectTable16,
        &m_frameFirstRect,
        &m_fmIndex,
        &m_fmX,
        &m_fmY,
        &m_fmFlags,
        &m_animAFrameCount,
        &m_animFirstAFrame,
        &m_afFrame,
        &m_afTime,
        &m_afX,
        &m_afY,
        &m_afFlags,
        &m_remapTables,
        &m_pixelData,
        &m_moduleDataOffsets,
        &m_palettes,
        &m_trueColourModules,
        &m_moduleImageCache,
        &m_framePixelCache,
        &m_frameImageCache,
        &m_moduleKinds,
        &m_moduleColours,
    };
    registerReferenceFields(this, fields, int32_t(sizeof(fields) / sizeof(fields[0])));
}

// ---- Section readers ----

int32_t ASprite::loadModules(int32_t offset, ByteArray* data) {
    // A record is a kind byte, then for images an optional x and y, or for shapes other than
    // markers a 32-bit colour. Width and height follow, except for triangles, which have four
    // 16-bit parameters instead. Arcs have two parameters after their size.
    Cursor c(data, offset);
    const int32_t n = c.s16();
    // Stored as read, so it can be negative for an odd section; load and checkReferences both
    // treat that as no modules.
    m_moduleCount = n;
    if (!c.ok()) return endOf(c);
    if (n <= 0) return c.pos();
    // Each record takes at least its kind byte and two size bytes.
    if (!c.has(int64_t{n} * 3)) return refuse("data ends inside a section");
    const bool position = m_flags & kFlagModulePosition;
    m_moduleWidth = newShortArray(n);
    m_moduleHeight = newShortArray(n);
    if (position) {
        m_moduleX = newShortArray(n);
        m_moduleY = newShortArray(n);
    }
    m_moduleKinds = newByteArray(n);
    m_moduleColours = newIntArray(n);
    if (!allocated(m_moduleWidth, n) || !allocated(m_moduleHeight, n) || !allocated(m_moduleKinds, n) ||
        !allocated(m_moduleColours, n) ||
        (position && (!allocated(m_moduleX, n) || !allocated(m_moduleY, n))))
        return refuse("out of memory");
    const bool size16 = m_flags & kFlagModuleSize16;
    auto size = [&] { return size16 ? c.u16() : c.u8(); };
    // The number of parameters is known only after the last record, so they are gathered here and
    // copied into arrays of the exact size at the end.
    std::vector<int16_t> params, index;
    for (int32_t m = 0; m < n; ++m) {
        const int32_t kind = moduleKindOfByte(c.u8());
        if (kind < 0 && c.ok()) return refuse("unknown module kind");
        (*m_moduleKinds)[m] = int8_t(kind);
        if (kind == kImage) {
            if (position) {
                (*m_moduleX)[m] = int16_t(c.s16());
                (*m_moduleY)[m] = int16_t(c.s16());
            }
        } else if (kind != kMarker) {
            (*m_moduleColours)[m] = c.s32();
        }
        int32_t nparams = 0;
        if (kind == kTriangleOutline || kind == kTriangleFilled) {
            nparams = 4;
        } else {
            (*m_moduleWidth)[m] = int16_t(size());
            (*m_moduleHeight)[m] = int16_t(size());
            if (kind == kArcOutline || kind == kArcFilled) nparams = 2;
        }
        if (nparams) {
            // Adds a pair: the module number and where its parameters start. With an arc as module
            // 2 and a triangle as module 5, index becomes 2, 0, 5, 2 and params holds six values,
            // so findModuleParameters(5) returns 2.
            index.push_back(int16_t(m));
            index.push_back(int16_t(params.size()));
            for (int32_t i = 0; i < nparams; ++i)
                params.push_back(int16_t(c.s16()));
        }
        if (!c.ok()) return endOf(c);
        // Limits an image's pixel count to the size of the shared scratch buffer. The product is
        // taken in 64 bits, because two 16-bit sizes such as 65535 by 65535 exceed a 32-bit int.
        // Shapes are not held to this limit.
        if (kind == kImage && int64_t{getModuleWidth(m)} * getModuleHeight(m) > libraryValues().scratchInts)
            return refuse("image module above the scratch buffer");
    }
    if (!params.empty()) {
        m_moduleParams = newShortArray(int32_t(params.size()));
        m_paramIndex = newShortArray(int32_t(index.size()));
        if (!allocated(m_moduleParams, 1) || !allocated(m_paramIndex, 1)) return refuse("out of memory");
        // Both arrays are allocated before either data pointer is taken, so an allocation cannot
        // move an array between the two copies.
        std::memcpy(m_moduleParams->data(), params.data(), params.size() * sizeof(int16_t));
        std::memcpy(m_paramIndex->data(), index.data(), index.size() * sizeof(int16_t));
    }
    return c.pos();
}

int32_t ASprite::loadFModules(int32_t offset, ByteArray* data) {
    Cursor c(data, offset);
    const int32_t n = c.s16();
    if (!c.ok()) return endOf(c);
    if (n <= 0) return c.pos();
    const bool wide = m_flags & kFlagFrame16;
    // A record is index, x, y and flags: 6 bytes with 16-bit offsets, 4 with 8-bit ones. Testing
    // the full section here means the reads in the loop below cannot run out of data.
    if (!c.has(int64_t{n} * (wide ? 6 : 4))) return refuse("data ends inside a section");
    m_fmIndex = newByteArray(n);
    m_fmX = newShortArray(n);
    m_fmY = newShortArray(n);
    m_fmFlags = newByteArray(n);
    if (!allocated(m_fmIndex, n) || !allocated(m_fmX, n) || !allocated(m_fmY, n) || !allocated(m_fmFlags, n))
        return refuse("out of memory");
    // Set only after the arrays exist, so a non-zero count implies that they can be indexed.
    // loadAFrames and loadAnims keep the same order.
    m_fmCount = n;
    for (int32_t k = 0; k < n; ++k) {
        (*m_fmIndex)[k] = int8_t(c.u8());
        (*m_fmX)[k] = int16_t(wide ? c.s16() : c.s8());
        (*m_fmY)[k] = int16_t(wide ? c.s16() : c.s8());
        (*m_fmFlags)[k] = int8_t(c.u8());
    }
    return endOf(c);
}

int32_t ASprite::loadFrames(int32_t offset, ByteArray* data) {
    Cursor c(data, offset);
    const bool wide = m_flags & kFlagFrame16;
    const bool table = m_flags & kFlagRectTable;
    // Picks the width and sign of one rectangle value. In byte form x and y are signed and sizes
    // unsigned, so a size can reach 255. In wide form the sign makes no difference to the stored
    // 16 bits, and the accessors reread sizes as unsigned.
    auto value = [&](bool isSigned) { return wide ? c.s16() : (isSigned ? c.s8() : c.u8()); };
    if (table) {
        const int32_t r = c.s16();
        if (!c.ok()) return endOf(c);
        if (r > 0) {
            if (!c.has(int64_t{r} * 4 * (wide ? 2 : 1))) return refuse("data ends inside a section");
            if (wide) {
                m_rectTable16 = newShortArray(4 * r);
                if (!allocated(m_rectTable16, r)) return refuse("out of memory");
            } else {
                m_rectTable8 = newByteArray(4 * r);
                if (!allocated(m_rectTable8, r)) return refuse("out of memory");
            }
            m_rectCount = r;
            for (int32_t i = 0; i < 4 * r; ++i) {
                // Elements 0 and 1 of each group of four are x and y, which are signed; 2 and 3
                // are width and height.
                const int32_t v = value(i % 4 < 2);
                if (wide)
                    (*m_rectTable16)[i] = int16_t(v);
                else
                    (*m_rectTable8)[i] = int8_t(v);
            }
        }
    }
    const int32_t f = c.s16();
    if (!c.ok()) return endOf(c);
    if (f <= 0) return c.pos();
    // A frame record has a count byte and a 16-bit first frame module, plus a rectangle count byte
    // when there is a rectangle table. The frames' own boxes come after the last record, not
    // inside it.
    if (!c.has(int64_t{f} * (table ? 4 : 3))) return refuse("data ends inside a section");
    m_frameFModuleCount = newByteArray(f);
    m_frameFirstFModule = newShortArray(f);
    if (!allocated(m_frameFModuleCount, f) || !allocated(m_frameFirstFModule, f))
        return refuse("out of memory");
    if (table) {
        // Holds running totals with one extra entry, so a frame's rectangle count is the
        // difference between its entry and the next. Counts of 2, 0 and 3 give 0, 2, 2, 5, and
        // frame 2 has 5 - 2 = 3 rectangles starting at 2.
        m_frameFirstRect = newShortArray(f + 1);
        if (!allocated(m_frameFirstRect, f + 1)) return refuse("out of memory");
    }
    m_frameCount = f;
    int32_t total = 0;
    for (int32_t i = 0; i < f; ++i) {
        (*m_frameFModuleCount)[i] = int8_t(c.u8());
        (*m_frameFirstFModule)[i] = int16_t(c.s16());
        if (table) {
            const int32_t count = c.s8();
            // A negative count or a total past the table would send getFrameRect outside it.
            if (count < 0 || total + count > m_rectCount) return refuse("frame rectangles outside the table");
            (*m_frameFirstRect)[i] = int16_t(total);
            total += count;
        }
    }
    if (table) (*m_frameFirstRect)[f] = int16_t(total);
    // Without this flag the data carries one box per frame. With it the boxes are absent here, and
    // load works them out once the references have been checked.
    if (!(m_flags & kFlagComputeFrameRects)) {
        if (!c.has(int64_t{f} * 4 * (wide ? 2 : 1))) return refuse("data ends inside a section");
        if (wide) {
            m_frameRects16 = newShortArray(4 * f);
            if (!allocated(m_frameRects16, f)) return refuse("out of memory");
        } else {
            m_frameRects8 = newByteArray(4 * f);
            if (!allocated(m_frameRects8, f)) return refuse("out of memory");
        }
        for (int32_t i = 0; i < 4 * f; ++i) {
            const int32_t v = value(i % 4 < 2);
            if (wide)
                (*m_frameRects16)[i] = int16_t(v);
            else
                (*m_frameRects8)[i] = int8_t(v);
        }
    }
    return endOf(c);
}

int32_t ASprite::loadAFrames(int32_t offset, ByteArray* data) {
    Cursor c(data, offset);
    const int32_t n = c.s16();
    if (!c.ok()) return endOf(c);
    if (n <= 0) return c.pos();
    const bool wide = m_flags & kFlagAFrameOffset16;
    // A record is frame, time, x, y and flags: 7 bytes with 16-bit offsets, 5 with 8-bit ones.
    if (!c.has(int64_t{n} * (wide ? 7 : 5))) return refuse("data ends inside a section");
    m_afFrame = newByteArray(n);
    m_afTime = newByteArray(n);
    m_afX = newShortArray(n);
    m_afY = newShortArray(n);
    m_afFlags = newByteArray(n);
    if (!allocated(m_afFrame, n) || !allocated(m_afTime, n) || !allocated(m_afX, n) || !allocated(m_afY, n) ||
        !allocated(m_afFlags, n))
        return refuse("out of memory");
    m_afCount = n;
    for (int32_t k = 0; k < n; ++k) {
        (*m_afFrame)[k] = int8_t(c.u8());
        (*m_afTime)[k] = int8_t(c.u8());
        (*m_afX)[k] = int16_t(wide ? c.s16() : c.s8());
        (*m_afY)[k] = int16_t(wide ? c.s16() : c.s8());
        (*m_afFlags)[k] = int8_t(c.u8());
    }
    return endOf(c);
}

int32_t ASprite::loadAnims(int32_t offset, ByteArray* data) {
    Cursor c(data, offset);
    const int32_t n = c.s16();
    if (!c.ok()) return endOf(c);
    if (n <= 0) return c.pos();
    if (!c.has(int64_t{n} * 4)) return refuse("data ends inside a section");
    m_animAFrameCount = newByteArray(n);
    m_animFirstAFrame = newShortArray(n);
    if (!allocated(m_animAFrameCount, n) || !allocated(m_animFirstAFrame, n)) return refuse("out of memory");
    m_animCount = n;
    for (int32_t k = 0; k < n; ++k) {
        (*m_animAFrameCount)[k] = int8_t(c.u8());
        // The second byte of the four-byte record is passed over; it must still be consumed, or
        // the first-aframe value would be read one byte early.
        c.skip(1);
        (*m_animFirstAFrame)[k] = int16_t(c.s16());
    }
    return endOf(c);
}

int32_t ASprite::loadImageData(int32_t offset, ByteArray* data) {
    Cursor c(data, offset);
    const int32_t format = c.u16();
    const int32_t p = c.u8();
    int32_t colours = c.u8();
    if (!c.ok()) return endOf(c);
    // A single byte cannot hold 256, so 0 stands for a full palette.
    if (colours == 0) colours = 256;
    if (p > kMaxPalettes) return refuse("more than 16 palettes");
    // Any other format would leave its colour bytes unread and every later value misread.
    if (format != kPaletteFormat5515) return refuse("unknown palette format");
    // The extra 2 bytes are the pixel format that follows the palettes.
    if (!c.has(int64_t{p} * colours * 2 + 2)) return refuse("data ends inside a section");
    if (!m_palettes) {
        m_palettes = newObjectArray(nullptr, kMaxPalettes);
        if (!allocated(m_palettes, 1)) return refuse("out of memory");
    }
    m_paletteCount = p;
    m_coloursPerPalette = colours;
    for (int32_t k = 0; k < p; ++k) {
        IntArray* palette = newIntArray(colours);
        if (!allocated(palette, colours)) return refuse("out of memory");
        (*m_palettes)[k] = palette;
        for (int32_t i = 0; i < colours; ++i) {
            const int32_t v = c.u16();
            const uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
            // Bit 15 is opacity, followed by five bits each of red, green and blue, widened by
            // shifting left 3. 0xFFFF becomes 0xFFF8F8F8. 0x7C1F has bit 15 clear and red and blue
            // at 31, so it gives 0x00F800F8, which is replaced by kColourKey below.
            uint32_t argb = ((v & 0x8000) ? 0xFF000000u : 0u) | (r << 19) | (g << 11) | (b << 3);
            if (!(v & 0x8000)) {
                m_hasTransparency = 1;
                if (argb == 0x00F800F8u) argb = uint32_t(kColourKey);
            }
            (*palette)[i] = int32_t(argb);
        }
    }
    m_pixelFormat = int16_t(c.u16());
    // The field is a signed short. Going through uint16_t undoes the sign extension, so formats
    // with the top bit set still match their constants.
    const int32_t pixelFormat = uint16_t(m_pixelFormat);
    if (pixelFormat == kPixelsA256) m_hasTransparency = m_hasPartialAlpha = 1;
    if (pixelFormat == kPixels64F0 || pixelFormat == kPixelsA640) {
        int32_t b = 0;
        // Finds the fewest bits that can index every colour: 16 colours give width 4 and mask 15,
        // while 17 give width 5 and mask 31.
        while ((1 << b) < colours)
            ++b;
        m_indexWidth = b;
        m_indexMask = (1 << b) - 1;
    }
    const int32_t n = m_moduleCount;
    const bool long32 = m_flags & kFlagPixelLength32;
    m_moduleDataOffsets = newIntArray(n);
    if (!allocated(m_moduleDataOffsets, n)) return refuse("out of memory");
    // The pixels are walked twice. The first pass checks each length and turns them into running
    // offsets, which gives the total to allocate; the second returns here and copies.
    const int32_t start = c.pos();
    int64_t total = 0;
    for (int32_t m = 0; m < n; ++m) {
        const int32_t length = long32 ? c.s32() : c.s16();
        if (!c.ok()) return endOf(c);
        // Must come before the skip, since a negative length would move the cursor backwards.
        if (length < 0) return refuse("negative pixel length");
        (*m_moduleDataOffsets)[m] = int32_t(total);
        total += length;
        if (!c.skip(length)) return endOf(c);
    }
    // The total fits in an int, because each length added to it was also skipped within the bounds
    // of data.
    m_pixelData = newByteArray(int32_t(total));
    if (!allocated(m_pixelData, int32_t(total))) return refuse("out of memory");
    // The first pass has already walked this same range, so these reads are not tested again.
    Cursor again(data, start);
    for (int32_t m = 0; m < n; ++m) {
        const int32_t length = long32 ? again.s32() : again.s16();
        const int32_t from = again.pos();
        again.skip(length);
        if (length == 0) continue;
        // No allocation since the arrays were last reached: both element pointers are current.
        std::memcpy(m_pixelData->data() + (*m_moduleDataOffsets)[m], data->data() + from, size_t(length));
    }
    return again.pos();
}

// ---- Load ----

namespace {

// Indices that point outside their tables, and nested frames that loop or expand without bound.
const char* checkReferences(const ASprite& s) {
    // A negative stored count becomes 0, so that a module reference is then refused.
    const int32_t modules = s.m_moduleCount > 0 ? s.m_moduleCount : 0;
    for (int32_t k = 0; k < s.m_fmCount; ++k) {
        const int32_t f = uint8_t((*s.m_fmFlags)[k]);
        // The index byte holds the low eight bits of the id; the kIndexHighBits part of the flags,
        // times 4, adds the rest. kFModuleNested decides whether the id names a frame or a module,
        // and so which count bounds it.
        const int32_t id = uint8_t((*s.m_fmIndex)[k]) + (f & kIndexHighBits) * 4;
        if (f & kFModuleNested ? id >= s.m_frameCount : id >= modules)
            return "frame module names a missing module";
    }
    for (int32_t i = 0; i < s.m_frameCount; ++i) {
        const int32_t count = uint8_t((*s.m_frameFModuleCount)[i]);
        const int32_t first = (*s.m_frameFirstFModule)[i];
        // A frame with no frame modules may hold any start value, as it is not used. Otherwise the
        // whole run must fit: first 10 with count 3 needs at least 13 frame modules.
        if (count > 0 && (first < 0 || first + count > s.m_fmCount))
            return "frame names missing frame modules";
    }
    for (int32_t k = 0; k < s.m_afCount; ++k) {
        const int32_t id = uint8_t((*s.m_afFrame)[k]) + (uint8_t((*s.m_afFlags)[k]) & kIndexHighBits) * 4;
        if (id >= s.m_frameCount) return "aframe names a missing frame";
    }
    for (int32_t a = 0; a < s.m_animCount; ++a) {
        const int32_t count = uint8_t((*s.m_animAFrameCount)[a]);
        const int32_t first = (*s.m_animFirstAFrame)[a];
        if (count > 0 && (first < 0 || first + count > s.m_afCount)) return "animation names missing aframes";
    }
    // Placements per frame, depth first; -1 marks a frame on the current path.
    std::vector<int64_t> placements(size_t(s.m_frameCount), -2);
    struct Step {
        int32_t frame, next;
        int64_t sum;
    };
    for (int32_t root = 0; root < s.m_frameCount; ++root) {
        if (placements[size_t(root)] != -2) continue;
        std::vector<Step> path{{root, 0, 0}};
        placements[size_t(root)] = -1;
        while (!path.empty()) {
            Step& top = path.back();
            const int32_t count = uint8_t((*s.m_frameFModuleCount)[top.frame]);
            // The frame's entries are used up: its total is recorded for reuse and added to the
            // frame that nests it. If A places 3 modules and B nests A twice, B gets 3 when A
            // finishes and another 3 from the stored total, making 6.
            if (top.next == count) {
                placements[size_t(top.frame)] = top.sum;
                const int64_t done = top.sum;
                path.pop_back();
                if (!path.empty())
                    path.back().sum = std::min(path.back().sum + done, kMaxFramePlacements + 1);
                continue;
            }
            const int32_t k = (*s.m_frameFirstFModule)[top.frame] + top.next++;
            const int32_t f = uint8_t((*s.m_fmFlags)[k]);
            if (!(f & kFModuleNested)) {
                // Sums stop one above the limit. That is enough to show the excess, and it keeps
                // frames that double at each level from overflowing.
                top.sum = std::min(top.sum + 1, kMaxFramePlacements + 1);
                continue;
            }
            const int32_t child = uint8_t((*s.m_fmIndex)[k]) + (f & kIndexHighBits) * 4;
            if (placements[size_t(child)] == -1) return "nested frames form a cycle";
            if (placements[size_t(child)] >= 0) {
                top.sum = std::min(top.sum + placements[size_t(child)], kMaxFramePlacements + 1);
                continue;
            }
            placements[size_t(child)] = -1;
            // Adding to the vector can invalidate top, so this has to be the last step of the
            // pass.
            path.push_back({child, 0, 0});
        }
        if (placements[size_t(root)] > kMaxFramePlacements) return "nested frames expand without bound";
    }
    for (int64_t p : placements)
        if (p > kMaxFramePlacements) return "nested frames expand without bound";
    return nullptr;
}

} // namespace

bool ASprite::load(ByteArray* data, int32_t offset, int32_t, bool) {
    // The readers leave a count untouched when its section is empty and do not clear earlier
    // arrays, so load expects a newly made sprite. After a refusal the fields read so far stay
    // set, and the sprite should be dropped, as PackSpriteLoad does.
    g_refusal = nullptr;
    collectIfAsked();
    int32_t at = -1;
    if (!data || offset < 0) {
        refuse("no data");
    } else {
        Cursor c(data, offset);
        // Two leading bytes are passed over unread, and the flags come next. They must be known
        // before any section, since they set the field widths and which parts are present.
        c.skip(2);
        m_flags = c.s32();
        at = endOf(c);
        // Read as the row layout, these would give sections of garbage that pass every bound check.
        if (at >= 0 && (m_flags & kFlagColumns)) at = refuse("column-wise sections are not supported");
        if (at >= 0 && (m_flags & kFlagTrueColourPalettes))
            at = refuse("true-colour modules are not supported");
        if (at >= 0 && (m_flags & kFlagPngTemplate)) at = refuse("PNG-template images are not supported");
    }
    if (at >= 0) at = loadModules(at, data);
    if (at >= 0) at = loadFModules(at, data);
    if (at >= 0) at = loadFrames(at, data);
    if (at >= 0) at = loadAFrames(at, data);
    if (at >= 0) at = loadAnims(at, data);
    if (at >= 0) {
        if (const char* why = checkReferences(*this)) at = refuse(why);
    }
    if (at >= 0 && m_moduleCount > 0) {
        // Image data is optional even with its flag set: when the sections end exactly at the end
        // of the data, the sprite loads without pixels.
        if ((m_flags & kFlagImageData) && at < data->length()) at = loadImageData(at, data);
        if (at >= 0) {
            m_remapTables = newObjectArray(nullptr, 16);
            m_currentRemap = -1;
            if (!allocated(m_remapTables, 1)) at = refuse("out of memory");
        }
    }
    // Also without modules: the frame-rectangle accessors must find a table whenever there are frames.
    if (at >= 0 && (m_flags & kFlagComputeFrameRects) && m_frameCount > 0) {
        const bool wide = m_flags & kFlagFrame16;
        const int32_t f = m_frameCount;
        if (wide)
            m_frameRects16 = newShortArray(4 * f);
        else
            m_frameRects8 = newByteArray(4 * f);
        IntArray* box = newIntArray(4);
        if (!allocated(box, 4) || !(wide ? allocated(m_frameRects16, f) : allocated(m_frameRects8, f))) {
            at = refuse("out of memory");
        } else {
            for (int32_t i = 0; i < f; ++i) {
                // Yields left, top, right and bottom, which are stored as x, y, width and height:
                // -3, -8, 13, 4 becomes -3, -8, 16, 12. In byte form a width of 200 is stored as
                // -56, and getFrameWidth reads it back as 200.
                SpriteFrameBounds(this, box, i, 0, 0, 0);
                // The box of an empty frame keeps its start values; its size wraps to 1 as 32-bit ints.
                const int32_t v[4] = {(*box)[0], (*box)[1],
                                      int32_t(uint32_t((*box)[2]) - uint32_t((*box)[0])),
                                      int32_t(uint32_t((*box)[3]) - uint32_t((*box)[1]))};
                for (int32_t j = 0; j < 4; ++j) {
                    if (wide)
                        (*m_frameRects16)[4 * i + j] = int16_t(v[j]);
                    else
                        (*m_frameRects8)[4 * i + j] = int8_t(v[j]);
                }
            }
        }
    }
    collectIfAsked();
    if (at < 0) {
        DebugPrintf("ASprite: sprite data refused: %s\n", g_refusal ? g_refusal : "damaged");
        return false;
    }
    return true;
}

// After this getPalette returns null, and getModuleDataOffset must not be called because its array
// is gone. Cached images are left in place.
void ASprite::freeRawData() {
    m_pixelData = nullptr;
    m_moduleDataOffsets = nullptr;
    m_palettes = nullptr;
    collectIfAsked();
}

ASprite* PackSpriteLoad(int32_t entry, int32_t paletteMask, int32_t paletteOp, int32_t colour,
                        bool buildCache, bool freeRaw) {
    ASprite* sprite = newObject<ASprite>();
    if (!sprite) return nullptr;
    ByteArray* data = PackReadEntry(entry);
    if (!data || data->length() == 0) return nullptr;
    if (!sprite->load(data, 0, 0xFFFFFF, true)) return nullptr;
    for (int32_t p = 0; p < kMaxPalettes; ++p) {
        // Bit p selects palette p, so a mask of 5 works on palettes 0 and 2. A palette outside the
        // mask gets neither the operation nor cached images.
        if (!(paletteMask & (1 << p))) continue;
        // Bits past the sprite's palettes name nothing to work on.
        if (p >= sprite->m_paletteCount || !sprite->getPalette(p)) continue;
        // The palette is changed before its images are built, so the cached images are made from
        // the new colours. Both flags passed describe the whole sprite: one see-through colour in
        // any palette sets m_hasTransparency.
        if (paletteOp == 1)
            sprite->setPaletteAlpha(p, colour, sprite->m_hasTransparency != 0,
                                    sprite->m_hasPartialAlpha != 0);
        else if (paletteOp == 2)
            sprite->setPaletteAlphaFromPalette(p, sprite->m_paletteCount - 1);
        if (buildCache) sprite->buildCacheImages(p, 0, -1, -1);
    }
    // Raw data goes only after the loop, since building images for a later palette still needs the
    // pixels.
    if (buildCache && freeRaw) sprite->freeRawData();
    return sprite;
}

// ---- Accessors ----

int32_t ASprite::getFrameCount() const {
    // Uses the array's length, so a sprite without frames gives 0 rather than a null access.
    return m_frameFModuleCount ? m_frameFModuleCount->length() : 0;
}
int32_t ASprite::getFrameWidth(int32_t frame) const {
    // Sizes are reread as unsigned and positions as signed, matching how they were stored. The
    // flag that chose the array at load time must choose it here, because only that one of the two
    // exists.
    return m_flags & kFlagFrame16 ? uint16_t((*m_frameRects16)[4 * frame + 2])
                                  : uint8_t((*m_frameRects8)[4 * frame + 2]);
}
int32_t ASprite::getFrameHeight(int32_t frame) const {
    return m_flags & kFlagFrame16 ? uint16_t((*m_frameRects16)[4 * frame + 3])
                                  : uint8_t((*m_frameRects8)[4 * frame + 3]);
}
int32_t ASprite::getFrameX(int32_t frame) const {
    return m_flags & kFlagFrame16 ? (*m_frameRects16)[4 * frame] : (*m_frameRects8)[4 * frame];
}
int32_t ASprite::getFrameY(int32_t frame) const {
    return m_flags & kFlagFrame16 ? (*m_frameRects16)[4 * frame + 1] : (*m_frameRects8)[4 * frame + 1];
}
int32_t ASprite::getFModuleModule(int32_t frame, int32_t i) const {
    const int32_t k = (*m_frameFirstFModule)[frame] + i;
    return uint8_t((*m_fmIndex)[k]) + (uint8_t((*m_fmFlags)[k]) & kIndexHighBits) * 4;
}
int32_t ASprite::getFModuleOffsetX(int32_t frame, int32_t i) const {
    return getFModuleOffsetXAt((*m_frameFirstFModule)[frame] + i);
}
int32_t ASprite::getFModuleOffsetY(int32_t frame, int32_t i) const {
    return getFModuleOffsetYAt((*m_frameFirstFModule)[frame] + i);
}
int32_t ASprite::getFModuleOffsetXAt(int32_t k) const {
    return (*m_fmX)[k];
}
int32_t ASprite::getFModuleOffsetYAt(int32_t k) const {
    return (*m_fmY)[k];
}
int32_t ASprite::getFModuleWidth(int32_t frame, int32_t i) const {
    return getModuleWidth(uint8_t((*m_fmIndex)[(*m_frameFirstFModule)[frame] + i]));
}
int32_t ASprite::getFModuleHeight(int32_t frame, int32_t i) const {
    return getModuleHeight(uint8_t((*m_fmIndex)[(*m_frameFirstFModule)[frame] + i]));
}
int32_t ASprite::getAFrameCount(int32_t anim) const {
    return uint8_t((*m_animAFrameCount)[anim]);
}
int32_t ASprite::getAFrameFrame(int32_t anim, int32_t aframe) const {
    const int32_t k = (*m_animFirstAFrame)[anim] + aframe;
    return uint8_t((*m_afFrame)[k]) + (uint8_t((*m_afFlags)[k]) & kIndexHighBits) * 4;
}
int32_t ASprite::getAFrameTime(int32_t anim, int32_t aframe) const {
    return uint8_t((*m_afTime)[(*m_animFirstAFrame)[anim] + aframe]);
}
int32_t ASprite::getAFrameFlags(int32_t anim, int32_t aframe) const {
    return (*m_afFlags)[(*m_animFirstAFrame)[anim] + aframe] & 0x0F;
}
int32_t ASprite::getAFrameOffsetX(int32_t anim, int32_t aframe) const {
    return getAFrameOffsetXAt((*m_animFirstAFrame)[anim] + aframe);
}
int32_t ASprite::getAFrameOffsetY(int32_t anim, int32_t aframe) const {
    return getAFrameOffsetYAt((*m_animFirstAFrame)[anim] + aframe);
}
int32_t ASprite::getAFrameOffsetXAt(int32_t k) const {
    return (*m_afX)[k];
}
int32_t ASprite::getAFrameOffsetYAt(int32_t k) const {
    return (*m_afY)[k];
}
int32_t ASprite::getModuleDataOffset(int32_t module) const {
    return (*m_moduleDataOffsets)[module];
}
IntArray* ASprite::getPalette(int32_t p) const {
    // The array has room for kMaxPalettes entries, so the bound is the number of palettes loaded,
    // not its length.
    if (!m_palettes || p < 0 || p >= m_paletteCount) return nullptr;
    return static_cast<IntArray*>((*m_palettes)[p]);
}
int32_t ASprite::getFrameRectCount(int32_t frame) const {
    if (!m_frameFirstRect) return 0;
    return (*m_frameFirstRect)[frame + 1] - (*m_frameFirstRect)[frame];
}

// Without a rectangle table, or with an output array under four elements, out is left as it was;
// an n outside the frame's rectangles writes four zeros. The frame number itself is not checked.
void ASprite::getFrameRect(int32_t frame, int32_t n, IntArray* out, int32_t flags) const {
    if ((!m_rectTable8 && !m_rectTable16) || !m_frameFirstRect || !out || out->length() < 4) return;
    const int32_t first = (*m_frameFirstRect)[frame];
    const int32_t count = (*m_frameFirstRect)[frame + 1] - first;
    if (count < 1 || n < 0 || n >= count) {
        for (int32_t i = 0; i < 4; ++i)
            (*out)[i] = 0;
        return;
    }
    const int32_t at = 4 * (first + n);
    int32_t x, y, w, h;
    if (m_rectTable16) {
        x = (*m_rectTable16)[at];
        y = (*m_rectTable16)[at + 1];
        w = uint16_t((*m_rectTable16)[at + 2]);
        h = uint16_t((*m_rectTable16)[at + 3]);
    } else {
        x = (*m_rectTable8)[at];
        y = (*m_rectTable8)[at + 1];
        w = uint8_t((*m_rectTable8)[at + 2]);
        h = uint8_t((*m_rectTable8)[at + 3]);
    }
    // Mirrors about the origin while the size stays positive: x 2 with width 10 covers 2 to 12,
    // and mirrored it starts at -12 and ends at -2. Bit 1 does the same vertically.
    if (flags & 1) x = -(x + w);
    if (flags & 2) y = -(y + h);
    (*out)[0] = x;
    (*out)[1] = y;
    (*out)[2] = w;
    (*out)[3] = h;
}

void ASprite::getAFrameRect(int32_t anim, int32_t aframe, int32_t n, IntArray* out, int32_t flags,
                            bool addOffsets) const {
    const int32_t k = (*m_animFirstAFrame)[anim] + aframe;
    const int32_t frame = uint8_t((*m_afFrame)[k]) + (uint8_t((*m_afFlags)[k]) & kIndexHighBits) * 4;
    // The aframe's own flips are combined with the caller's by exclusive or, so two flips on the
    // same axis cancel out. The offsets are added afterwards and are therefore not mirrored.
    getFrameRect(frame, n, out, ((*m_afFlags)[k] & 0x0F) ^ flags);
    if (addOffsets && out && out->length() >= 4) {
        (*out)[0] = jint::add((*out)[0], (*m_afX)[k]);
        (*out)[1] = jint::add((*out)[1], (*m_afY)[k]);
    }
}

// Searches the pairs written by loadModules and returns the module's start position in
// m_moduleParams, not a parameter value. -1 means that it has none, as for images, rectangles and
// markers.
int32_t ASprite::findModuleParameters(int32_t module) const {
    if (!m_paramIndex) return -1;
    for (int32_t i = 0; i + 1 < m_paramIndex->length(); i += 2)
        if ((*m_paramIndex)[i] == module) return (*m_paramIndex)[i + 1];
    return -1;
}

} // namespace kelvra
