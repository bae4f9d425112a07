// Module images: packed palette indices decoded with the current palette into the first work buffer and
// turned into Images, kept per palette and module. Images built while painting enter a shared ring bank,
// so only a bounded number of them stay alive across all the sprites that share it. Palette operations
// recolour and fade; none of them ever changes the colour key.
#include <algorithm>

#include "gamelib/core/LibraryValues.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lang/System.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

using namespace sprite;
using Image = javax_microedition_lcdui_Image;

namespace {

// Does nothing unless collectAfterLoad is set. paintRemappedChecked clears that flag around its
// rebuild of a single module, so a stale image met during a paint does not cost a collection.
void collectIfAsked() {
    if (spriteStatics().collectAfterLoad) java_lang_System::gc();
}

// The cast to unsigned comes before the shift so that zeros move in: 0xFF000000 gives 255, where a
// signed shift would give -1.
uint32_t alphaOf(int32_t argb) {
    return uint32_t(argb) >> 24;
}

// Keeps the RGB bits and uses the low 8 bits of alpha, so 256 wraps to 0 instead of spilling over.
// Callers keep the value in range themselves.
int32_t withAlpha(int32_t argb, uint32_t alpha) {
    return int32_t((uint32_t(argb) & 0x00FFFFFFu) | ((alpha & 0xFF) << 24));
}

// Decodes n pixels from src[at, limit) into out. Writes stop at n while the bytes are consumed as the
// format lays them out, so a run that overshoots leaves the next code where it belongs. Reading past
// limit fails; an index outside the palette is transparent.
class Decoder {
  public:
    // Keeps raw pointers and checks none of them: at must not be negative, limit must lie within
    // src, and out must have room for n ints. decode sets these up before it builds a Decoder.
    Decoder(const uint8_t* src, int32_t at, int32_t limit, const int32_t* palette, int32_t colours,
            int32_t* out, int32_t n)
        : m_src(src), m_at(at), m_limit(limit), m_palette(palette), m_colours(colours), m_out(out), m_n(n) {}

    // Returns true once n pixels have been written. False means an unknown format, with out
    // untouched, or data that ended early, with out partly filled.
    bool run(int32_t format, int32_t indexMask, int32_t indexWidth) {
        switch (format) {
        case kPixels64F0:
            while (m_written < m_n) {
                int32_t b;
                if (!next(b)) return false;
                // One byte carries both parts: the low bits are the index and the bits above
                // indexWidth the count less one. With mask 0x1F and width 5, byte 0x43 writes
                // index 3 three times.
                put(b & indexMask, (b >> indexWidth) + 1);
            }
            return true;
        case kPixels27F1:
            while (m_written < m_n) {
                int32_t b, i;
                if (!next(b)) return false;
                // A byte above 127 opens a run: 131 followed by 7 writes index 7 three times, and
                // 128 consumes its index but writes nothing. A smaller byte is itself the index of
                // one pixel.
                if (b > 127) {
                    if (!next(i)) return false;
                    put(i, b - 128);
                } else {
                    put(b, 1);
                }
            }
            return true;
        case kPixels56F2:
            return runLengths();
        case kPixels1600:
            return packed(4);
        case kPixels0400:
            return packed(2);
        case kPixels0200:
            return packed(1);
        case kPixelsA256:
            // The colours have to come first, because alphaPass replaces the alpha of pixels
            // already in out and goes on reading at the byte where the runs ended. A failed colour
            // pass skips it.
            return runLengths() && alphaPass();
        default:
            return false;
        }
    }

  private:
    bool next(int32_t& b) {
        // Source reads all go through this check, so a truncated module ends in false rather than
        // in a read past the data.
        if (m_at >= m_limit) return false;
        b = m_src[m_at++];
        return true;
    }
    // Indices come from unsigned bytes and are never negative, so the upper bound is enough.
    int32_t colour(int32_t index) const { return index < m_colours ? m_palette[index] : 0; }
    void put(int32_t index, int32_t count) {
        const int32_t c = colour(index);
        // m_written keeps counting after the last pixel while the store is skipped. A run that
        // overshoots therefore still ends the callers' loops, which test m_written < m_n.
        for (int32_t i = 0; i < count; ++i, ++m_written)
            if (m_written < m_n) m_out[m_written] = c;
    }
    // 0x56F2 and the colour pass of 0xA256: a byte above 127 is followed by that many less 128 indices;
    // a smaller one by one index repeated that many times (0 still consumes the index).
    bool runLengths() {
        while (m_written < m_n) {
            int32_t b, i;
            if (!next(b)) return false;
            if (b > 127) {
                // Byte 130 is followed by two separate indices. The loop does not stop at m_n,
                // because in 0xA256 the alpha bytes follow directly and would be read from the
                // wrong place if some indices were left over.
                for (int32_t k = 0; k < b - 128; ++k) {
                    if (!next(i)) return false;
                    put(i, 1);
                }
            } else {
                if (!next(i)) return false;
                put(i, b);
            }
        }
        return true;
    }
    // A byte other than 254 is the alpha of one pixel, and 254 opens a run of count then alpha:
    // 254, 5, 128 sets five pixels to alpha 128. An alpha of 254 itself can therefore be stored
    // only as a run.
    bool alphaPass() {
        int32_t pixel = 0;
        while (pixel < m_n) {
            int32_t a, k;
            if (!next(a)) return false;
            if (a != 254) {
                m_out[pixel] = withAlpha(m_out[pixel], uint32_t(a));
                ++pixel;
                continue;
            }
            // The count is read before the alpha; swapping the two calls would swap their meaning.
            if (!next(k) || !next(a)) return false;
            // As in put, pixel moves on past m_n without a store, so an overlong run ends the
            // outer loop.
            for (int32_t i = 0; i < k; ++i, ++pixel)
                if (pixel < m_n) m_out[pixel] = withAlpha(m_out[pixel], uint32_t(a));
        }
        return true;
    }
    // Pixels sit in a byte from the top bits down: with 2 bits each, 0x1B gives the indices 0, 1,
    // 2, 3.
    bool packed(int32_t bits) {
        const int32_t perByte = 8 / bits;
        const int32_t mask = (1 << bits) - 1;
        // Rounds up to whole bytes: 10 pixels at four per byte take 3 bytes, and put drops the two
        // spare pixels of the last one.
        const int32_t bytes = (m_n + perByte - 1) / perByte;
        for (int32_t k = 0; k < bytes; ++k) {
            int32_t b;
            if (!next(b)) return false;
            for (int32_t j = perByte - 1; j >= 0; --j)
                put((b >> (j * bits)) & mask, 1);
        }
        return true;
    }

    const uint8_t* m_src;
    int32_t m_at, m_limit;
    const int32_t* m_palette;
    int32_t m_colours;
    int32_t* m_out;
    int32_t m_n;
    int32_t m_written = 0;
};

ObjectArray* slotsOf(const ASprite* s, int32_t palette) {
    return s->moduleImageSlots(palette);
}

// Decodes one module with the sprite's current palette into the shared work buffer. Callers fetch
// the result with getWorkBuffer(nullptr) and must be done with it before the next decode, which
// overwrites it.
bool decode(ASprite* s, ByteArray* pixels, int32_t offset, int32_t limit, int32_t width, int32_t height) {
    IntArray* palette = s->getPalette(s->m_currentPalette);
    if (!pixels || !palette) return false;
    // Multiplied in 64 bits, since 65536 by 65536 would wrap to 0 in 32 bits and pass the size
    // check.
    const int64_t n = int64_t{width} * height;
    if (width < 1 || height < 1 || n > libraryValues().scratchInts || offset < 0) return false;
    IntArray* out = ASprite::getWorkBuffer(nullptr);
    if (!out || out->length() < n) return false;
    // The end from the offset table may lie past the array, so the array's own length has the last
    // word.
    limit = std::min(limit, pixels->length());
    // Nothing below allocates: the element pointers stay valid for the whole decode.
    Decoder decoder(reinterpret_cast<const uint8_t*>(pixels->data()), offset, limit, palette->data(),
                    palette->length(), out->data(), int32_t(n));
    // The cast removes any sign extension, so a format with its top bit set, such as 0xA256, still
    // matches its case when the field holds it as a negative number.
    if (decoder.run(uint16_t(s->m_pixelFormat), s->m_indexMask, s->m_indexWidth)) return true;
    // Reported once per sprite, since a failing module would otherwise print at each paint. The
    // message also appears when the data ended early, not just for an unknown format.
    if (!s->m_decodeReported) {
        s->m_decodeReported = 1;
        DebugPrintf("ASprite: module pixels cannot be decoded (pixel format 0x%04X)\n",
                    unsigned(uint16_t(s->m_pixelFormat)));
    }
    return false;
}

} // namespace

IntArray* ASprite::getWorkBuffer(IntArray* current) {
    return ZRLib::getWorkBuffer(current);
}

// For pixels held in an array of the caller's: no offset table gives an end here, so reading may
// go on to the end of that array. On success the pixels are in the work buffer.
bool ASprite::buildModuleRgb(ByteArray* pixels, int32_t offset, int32_t width, int32_t height) {
    return decode(this, pixels, offset, pixels ? pixels->length() : 0, width, height);
}

IntArray* ASprite::decodeModulePixels(int32_t module) {
    if (!m_pixelData || !m_moduleDataOffsets || module < 0 || module >= m_moduleDataOffsets->length())
        return nullptr;
    const int32_t start = (*m_moduleDataOffsets)[module];
    // A module ends where the next one starts, and the last one at the end of the data. With
    // starts 0, 40, 100 and 130 bytes, module 1 reads [40, 100) and module 2 [100, 130).
    const int32_t end = module + 1 < m_moduleDataOffsets->length() ? (*m_moduleDataOffsets)[module + 1]
                                                                   : m_pixelData->length();
    if (!decode(this, m_pixelData, start, end, getModuleWidth(module), getModuleHeight(module)))
        return nullptr;
    return getWorkBuffer(nullptr);
}

Image* ASprite::buildPaletteImage(IntArray* rgb, int32_t width, int32_t height, int32_t palette,
                                  int32_t module) {
    if (!rgb) return nullptr;
    // The work buffer may be longer than the module, so only width x height pixels are looked at,
    // and no more than the array has.
    const int64_t n = std::min<int64_t>(int64_t{width} * height, rgb->length());
    bool alpha = false;
    // One pixel below 0xFF is enough to ask for an image with alpha, so the scan stops there.
    for (int64_t i = 0; i < n && !alpha; ++i)
        alpha = alphaOf((*rgb)[int32_t(i)]) < 0xFF;
    Image* image = Image::createRGBImage(rgb, width, height, alpha);
    // The image goes straight into its slot without taking a place in the ring bank. It is
    // returned even when there is no slot to keep it in.
    ObjectArray* slots = slotsOf(this, palette);
    if (slots && module >= 0 && module < slots->length()) (*slots)[module] = image;
    return image;
}

// Makes the outer array and the palette's slot array if they are missing and leaves existing ones
// alone, so repeated calls keep the cached images.
void ASprite::ensurePaletteCache(int32_t palette) {
    if (!m_moduleImageCache) m_moduleImageCache = newObjectArray(nullptr, std::max(m_paletteCount, 0));
    if (!m_moduleImageCache || palette < 0 || palette >= m_moduleImageCache->length()) return;
    if (!(*m_moduleImageCache)[palette])
        (*m_moduleImageCache)[palette] = newObjectArray(nullptr, std::max(m_moduleCount, 0));
}

// Fills the slots of one palette for modules first to last, where last -1 means up to the final
// module. With copyFrom of 0 or more it takes over the images of that palette instead of decoding.
void ASprite::buildCacheImages(int32_t palette, int32_t first, int32_t last, int32_t copyFrom) {
    ensurePaletteCache(palette);
    if (m_moduleCount <= 0 || !(m_flags & (kFlagImageData | kFlagTrueColour))) return;
    // Has to come before the clamping: min would keep -1 and the loops below would then do
    // nothing.
    if (last == -1) last = m_moduleCount - 1;
    first = std::max(first, 0);
    last = std::min(last, m_moduleCount - 1);
    ObjectArray* slots = slotsOf(this, palette);
    if (!slots) return;
    if (copyFrom >= 0) {
        // Copies references, so both palettes share the same Image objects, and an empty source
        // slot empties the target slot. Without source slots nothing changes.
        ObjectArray* from = slotsOf(this, copyFrom);
        for (int32_t m = first; from && m <= last; ++m)
            (*slots)[m] = (*from)[m];
    } else {
        // decode reads m_currentPalette, so it is switched for the loop and put back afterwards.
        const int32_t saved = m_currentPalette;
        m_currentPalette = palette;
        collectIfAsked();
        for (int32_t m = first; m <= last; ++m) {
            const int32_t w = getModuleWidth(m), h = getModuleHeight(m);
            // Primitives and modules without an area have no pixels to decode, so their slots stay
            // as they are.
            if ((*m_moduleKinds)[m] != kImage || w < 1 || h < 1) continue;
            if (IntArray* rgb = decodeModulePixels(m)) buildPaletteImage(rgb, w, h, palette, m);
        }
        collectIfAsked();
        m_currentPalette = saved;
    }
    collectIfAsked();
}

// The bank is stored before the early return, so a second call can move the sprite to another bank
// while its cached images stay. A negative bank keeps the images built while painting out of the
// rings.
void ASprite::allocPaletteCaches(int32_t bank) {
    m_cacheBank = bank;
    if (m_moduleImageCache) return;
    m_moduleImageCache = newObjectArray(nullptr, std::max(m_paletteCount, 0));
    for (int32_t p = 0; m_moduleImageCache && p < m_moduleImageCache->length(); ++p)
        (*m_moduleImageCache)[p] = newObjectArray(nullptr, std::max(m_moduleCount, 0));
}

// Makes a copy one entry longer and returns the new palette's index, or -1 with nothing changed
// when there is no cache or no memory.
int32_t ASprite::addPaletteCacheSlot() {
    if (!m_moduleImageCache) return -1;
    const int32_t n = m_moduleImageCache->length();
    ObjectArray* grown = newObjectArray(nullptr, n + 1);
    if (!grown) return -1;
    for (int32_t p = 0; p < n; ++p)
        (*grown)[p] = (*m_moduleImageCache)[p];
    m_moduleImageCache = grown;
    m_paletteCount = n + 1;
    (*grown)[n] = newObjectArray(nullptr, std::max(m_moduleCount, 0));
    return n;
}

// Module -1 drops the palette's whole slot array, which ensurePaletteCache can make again. The
// ring bank also calls this to evict a single image.
void ASprite::clearCachedImage(int32_t palette, int32_t module) {
    if (module == -1) {
        if (m_moduleImageCache && palette >= 0 && palette < m_moduleImageCache->length())
            (*m_moduleImageCache)[palette] = nullptr;
        return;
    }
    ObjectArray* slots = slotsOf(this, palette);
    if (slots && module >= 0 && module < slots->length()) (*slots)[module] = nullptr;
}

// Puts an image built during a paint into its slot and into the next place of the ring, evicting
// what that place held.
void ASprite::cacheModuleImage(int32_t module, Image* image) {
    SpriteStatics& s = spriteStatics();
    const int32_t bank = m_cacheBank;
    if (bank < 0 || !s.bankKeys || bank >= s.bankKeys->length()) return;
    ObjectArray* slots = slotsOf(this, m_currentPalette);
    // A filled slot is left alone, so the image does not take a second place in the ring.
    if (!slots || module < 0 || module >= slots->length() || (*slots)[module]) return;
    auto* keys = static_cast<ShortArray*>((*s.bankKeys)[bank]);
    auto* owners = static_cast<ObjectArray*>((*s.bankOwners)[bank]);
    const int32_t capacity = (*s.bankCapacity)[bank];
    // A freed bank keeps nothing: the image serves this paint only.
    if (!keys || !owners || capacity <= 0) return;
    const int32_t slot = (*s.bankNext)[bank] % capacity;
    // A key packs palette and module: 2053 is palette 2, module 5. Palettes 0 to 15 reach 16383 at
    // most, which fits the short, and -1 marks a free place.
    const int32_t key = (*keys)[slot];
    if (key >= 0) {
        auto* owner = static_cast<ASprite*>((*owners)[slot]);
        // The owner may be another sprite that shares the bank, so the slot is cleared through it
        // and not through this sprite.
        if (owner) owner->clearCachedImage(key / 1024, key % 1024);
    }
    (*keys)[slot] = int16_t((module & 1023) + m_currentPalette * 1024);
    (*owners)[slot] = this;
    (*s.bankNext)[bank] = (slot + 1) % capacity;
    (*slots)[module] = image;
}

// Makes the outer tables and drops the old ones. A bank takes no images until allocCacheBank has
// given it its ring.
void ASprite::allocCacheBanks(int32_t n) {
    SpriteStatics& s = spriteStatics();
    s.bankKeys = newObjectArray(nullptr, n);
    s.bankOwners = newObjectArray(nullptr, n);
    s.bankNext = newIntArray(n);
    s.bankCapacity = newIntArray(n);
}

void ASprite::allocCacheBank(int32_t bank, int32_t capacity) {
    SpriteStatics& s = spriteStatics();
    if (!s.bankKeys || bank < 0 || bank >= s.bankKeys->length() || capacity < 0) return;
    // Both arrays are allocated before either is stored, so a failure leaves the bank's earlier
    // ring in use.
    ShortArray* keys = newShortArray(capacity);
    ObjectArray* owners = newObjectArray(nullptr, capacity);
    if (!keys || !owners) return;
    // Free places need -1, because 0 is the key of module 0 in palette 0.
    for (int32_t i = 0; i < capacity; ++i)
        (*keys)[i] = -1;
    (*s.bankKeys)[bank] = keys;
    (*s.bankOwners)[bank] = owners;
    (*s.bankCapacity)[bank] = capacity;
    // A smaller ring must not start past its end.
    (*s.bankNext)[bank] = 0;
}

// Sprites keep the images already in their slots; cacheModuleImage finds no keys here and adds no
// more to this bank.
void ASprite::freeCacheBank(int32_t bank) {
    SpriteStatics& s = spriteStatics();
    if (!s.bankKeys || bank < 0 || bank >= s.bankKeys->length()) return;
    (*s.bankKeys)[bank] = nullptr;
    (*s.bankOwners)[bank] = nullptr;
    (*s.bankNext)[bank] = 0;
    (*s.bankCapacity)[bank] = 0;
}

// The tables have to come first, since allocCacheBank refuses while bankKeys is null.
void SpritePaletteBanksInit() {
    ASprite::allocCacheBanks(kBankCount);
    ASprite::allocCacheBank(0, kBank0Capacity);
    ASprite::allocCacheBank(1, kBank1Capacity);
}

// ---- Palettes ----

void ASprite::setPalette(int32_t p) {
    // An index out of range leaves the current palette as it was.
    if (p >= 0 && p < m_paletteCount) m_currentPalette = p;
}

int32_t ASprite::addPalette() {
    // The palettes array has room for 16.
    if (m_paletteCount >= kMaxPalettes) return -1;
    if (!m_palettes) m_palettes = newObjectArray(nullptr, kMaxPalettes);
    // Allocated before the palette count changes, so a failure here leaves the count alone.
    IntArray* palette = newIntArray(m_coloursPerPalette);
    if (!m_palettes || !palette) return -1;
    // With an image cache, addPaletteCacheSlot raises m_paletteCount itself; without one it is
    // raised here. Doing both would count the palette twice.
    const int32_t index = m_moduleImageCache ? addPaletteCacheSlot() : m_paletteCount++;
    if (index < 0) return -1;
    (*m_palettes)[index] = palette;
    return index;
}

// Changes the palette entries only; images already cached from them are not rebuilt here. When
// scale is set, opaqueOnly has no effect.
void ASprite::setPaletteAlpha(int32_t p, int32_t alpha, bool opaqueOnly, bool scale) {
    IntArray* palette = getPalette(p);
    if (!palette) return;
    for (int32_t i = palette->length() - 1; i >= 0; --i) {
        const int32_t v = (*palette)[i];
        if (v == kColourKey) continue;
        // Scaling works in 256ths: alpha 128 takes 255 to 127, and 256 leaves it at 255. Without
        // scale the value replaces the alpha, and opaqueOnly keeps entries of alpha 0 transparent.
        if (scale)
            (*palette)[i] = withAlpha(v, (alphaOf(v) * uint32_t(alpha)) >> 8);
        else if (!opaqueOnly || alphaOf(v) != 0)
            (*palette)[i] = withAlpha(v, uint32_t(alpha));
    }
}

// Gives the visible entries one and the same colour but keeps their own alpha, so a module drawn
// with the palette becomes a silhouette with its edges intact.
void ASprite::tintPalette(int32_t p, int32_t rgb) {
    m_hasTransparency = 1;
    IntArray* palette = getPalette(p);
    if (!palette) return;
    for (int32_t i = palette->length() - 1; i >= 0; --i) {
        const int32_t v = (*palette)[i];
        if (v == kColourKey || alphaOf(v) == 0) continue;
        (*palette)[i] = withAlpha(rgb, alphaOf(v));
    }
}

// Uses the red channel of palette q as the alpha of palette p: a source entry of 0xFF804020 gives
// alpha 128. Entries already at alpha 0 stay transparent.
void ASprite::setPaletteAlphaFromPalette(int32_t p, int32_t q) {
    m_hasTransparency = 1;
    m_hasPartialAlpha = 1;
    IntArray* palette = getPalette(p);
    IntArray* source = getPalette(q);
    if (!palette || !source) return;
    // The palettes may differ in length; entries of p beyond the end of q keep their alpha.
    const int32_t n = std::min(palette->length(), source->length());
    for (int32_t i = n - 1; i >= 0; --i) {
        const int32_t v = (*palette)[i];
        if (v == kColourKey || alphaOf(v) == 0) continue;
        (*palette)[i] = withAlpha(v, (uint32_t((*source)[i]) >> 16) & 0xFF);
    }
}

} // namespace kelvra
