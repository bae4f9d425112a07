#pragma once
// ASprite: one family of pictures read from a pack entry. Modules (image pieces cut from packed palette
// indices, or primitive shapes), frames (placed modules, possibly nested frames), aframes (a frame with a
// duration, offset and flip flags) and animations (runs of aframes), with up to 16 palettes and the packed
// pixels of every image module. Each field of the data is its own typed array so painting indexes arrays.
//
// The sprite data carries no checks of its own. The loader refuses, with one diagnostic, data that ends
// inside a section, counts and indices that point outside their tables, unknown module kinds and palette
// formats, more than 16 palettes, negative pixel lengths, image modules above the scratch buffer
// (LibraryValues) and nested frames that form a cycle or expand without bound; PackSpriteLoad then gives
// null.
//
// Game thread only: the bounds box, the banks and the work buffers are shared without locks.
#include <cstdint>

#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class javax_microedition_lcdui_Graphics;
class javax_microedition_lcdui_Image;

namespace sprite {
// Flags word.
inline constexpr int32_t kFlagColumns = 0x00000004;
inline constexpr int32_t kFlagTrueColour = 0x00000008;
inline constexpr int32_t kFlagModuleSize16 = 0x00000010;
inline constexpr int32_t kFlagModulePosition = 0x00000020;
inline constexpr int32_t kFlagPixelLength32 = 0x00000080;
inline constexpr int32_t kFlagFrame16 = 0x00000400;
inline constexpr int32_t kFlagComputeFrameRects = 0x00001000;
inline constexpr int32_t kFlagRectTable = 0x00008000;
inline constexpr int32_t kFlagAFrameOffset16 = 0x00040000;
inline constexpr int32_t kFlagImageData = 0x01000000;
// The PNG-template image block and the true-colour modules with their own palette count. Like
// kFlagColumns, these name layouts that this loader does not read: such data is refused.
inline constexpr int32_t kFlagPngTemplate = 0x20000000;
inline constexpr int32_t kFlagTrueColourPalettes = 0x40000000;

// Module kinds, and the kind bytes that name them in the data.
inline constexpr int32_t kImage = 0, kRectOutline = 1, kRectFilled = 2, kArcOutline = 3, kArcFilled = 4,
                         kMarker = 5, kTriangleOutline = 6, kTriangleFilled = 7;
int32_t moduleKindOfByte(int32_t kindByte); // -1 for a byte outside the table
int32_t kindByteOfModule(int32_t kind);

// Frame-module flags byte.
inline constexpr int32_t kFModuleNested = 0x10;
inline constexpr int32_t kIndexHighBits = 0xC0;

inline constexpr int32_t kPaletteFormat5515 = 0x5515;
inline constexpr int32_t kPixels64F0 = 0x64F0, kPixels27F1 = 0x27F1, kPixels56F2 = 0x56F2,
                         kPixelsA256 = 0xA256, kPixels1600 = 0x1600, kPixels0400 = 0x0400,
                         kPixels0200 = 0x0200, kPixelsA640 = 0xA640;

inline constexpr int32_t kMaxPalettes = 16;
inline constexpr int32_t kMaxIndex = 1024; // a 10-bit module or frame index
// A frame whose nested frames would place more modules than this is refused: a few bytes of data could
// otherwise make one paint run for ever.
inline constexpr int64_t kMaxFramePlacements = 65536;
// How deep the module cache builders follow nested frames. The loader refuses cycles, but the builders
// walk whatever the arrays hold, and an unbounded walk of a cycle would overflow the stack.
inline constexpr int32_t kMaxCacheNesting = 8;
inline constexpr int32_t kColourKey = 0x00FF00FF;
inline constexpr int32_t kBankCount = 2;
inline constexpr int32_t kBank0Capacity = 30;
inline constexpr int32_t kBank1Capacity = 200;
} // namespace sprite

class ASprite : public Object {
  public:
    ASprite();

    // ---- Loading ----
    // Fills the sprite from data at offset. paletteMask and option are accepted and ignored. False (after
    // one diagnostic) when the data is refused; the sprite is then unusable.
    bool load(ByteArray* data, int32_t offset, int32_t paletteMask, bool option);
    bool loadDefault(ByteArray* data, int32_t offset) { return load(data, offset, 0xFFFFFF, true); }
    // Drops the pixel data, module data offsets and palettes; cached images stay.
    void freeRawData();

    // Section readers: each takes the offset of its section and returns the offset after it; -1 when
    // the section is refused.
    int32_t loadModules(int32_t offset, ByteArray* data);
    int32_t loadFModules(int32_t offset, ByteArray* data);
    int32_t loadFrames(int32_t offset, ByteArray* data);
    int32_t loadAFrames(int32_t offset, ByteArray* data);
    int32_t loadAnims(int32_t offset, ByteArray* data);
    int32_t loadImageData(int32_t offset, ByteArray* data);

    // ---- Accessors (no bounds checks: an index out of range is the caller's fault) ----
    int32_t getFrameCount() const;
    // Inline: painting asks for these once or twice per module.
    int32_t getFModuleCount(int32_t frame) const { return uint8_t((*m_frameFModuleCount)[frame]); }
    int32_t getModuleWidth(int32_t module) const { return uint16_t((*m_moduleWidth)[module]); }
    int32_t getModuleHeight(int32_t module) const { return uint16_t((*m_moduleHeight)[module]); }
    int32_t getFrameWidth(int32_t frame) const;
    int32_t getFrameHeight(int32_t frame) const;
    int32_t getFrameX(int32_t frame) const;
    int32_t getFrameY(int32_t frame) const;
    int32_t getFModuleModule(int32_t frame, int32_t i) const;
    int32_t getFModuleOffsetX(int32_t frame, int32_t i) const;
    int32_t getFModuleOffsetY(int32_t frame, int32_t i) const;
    int32_t getFModuleOffsetXAt(int32_t k) const;
    int32_t getFModuleOffsetYAt(int32_t k) const;
    // The module named by the index byte alone.
    int32_t getFModuleWidth(int32_t frame, int32_t i) const;
    int32_t getFModuleHeight(int32_t frame, int32_t i) const;
    int32_t getAFrameCount(int32_t anim) const;
    int32_t getAFrameFrame(int32_t anim, int32_t aframe) const;
    int32_t getAFrameTime(int32_t anim, int32_t aframe) const;
    int32_t getAFrameFlags(int32_t anim, int32_t aframe) const;
    int32_t getAFrameOffsetX(int32_t anim, int32_t aframe) const;
    int32_t getAFrameOffsetY(int32_t anim, int32_t aframe) const;
    int32_t getAFrameOffsetXAt(int32_t k) const;
    int32_t getAFrameOffsetYAt(int32_t k) const;
    int32_t getModuleDataOffset(int32_t module) const;
    IntArray* getPalette(int32_t p) const;
    int32_t getCurrentPalette() const { return m_currentPalette; }
    void setRemap(int32_t index) { m_currentRemap = index; }
    int32_t getRemap() const { return m_currentRemap; }
    int32_t getFrameRectCount(int32_t frame) const;
    void getFrameRect(int32_t frame, int32_t n, IntArray* out, int32_t flags) const;
    void getAFrameRect(int32_t anim, int32_t aframe, int32_t n, IntArray* out, int32_t flags,
                       bool addOffsets) const;
    void getAFrameRectNoOffset(int32_t anim, int32_t aframe, int32_t n, IntArray* out, int32_t flags) const {
        getAFrameRect(anim, aframe, n, out, flags, false);
    }
    // The module's two (arc) or four (triangle) parameters start here; -1 when it has none.
    int32_t findModuleParameters(int32_t module) const;
    int32_t getModuleKind(int32_t module) const { return (*m_moduleKinds)[module]; }

    // ---- Painting (SpritePaint.cpp) and measuring (SpriteBounds.cpp); with g null nothing is drawn ----
    void paintModule(javax_microedition_lcdui_Graphics* g, int32_t module, int32_t x, int32_t y,
                     int32_t flags);
    void paintFModule(javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t i, int32_t x, int32_t y,
                      int32_t flags, int32_t a, int32_t b);
    // The same with the images drawn through run, the draws on g a whole frame shares (null when g is).
    void paintModule(javax_microedition_lcdui_Graphics* g, javax_microedition_lcdui_Graphics::ImageRun* run,
                     int32_t module, int32_t x, int32_t y, int32_t flags);
    void paintFModule(javax_microedition_lcdui_Graphics* g, javax_microedition_lcdui_Graphics::ImageRun* run,
                      int32_t frame, int32_t i, int32_t x, int32_t y, int32_t flags, int32_t a, int32_t b);
    void getFModuleBounds(IntArray* out, int32_t frame, int32_t i, int32_t x, int32_t y, int32_t flags);
    int32_t countFrameMarkers(int32_t frame, int32_t id) const;
    IntArray* getFrameMarkers(int32_t frame, IntArray* buffer, bool details, int32_t id) const;
    IntArray* getFrameMarkersDefault(int32_t frame) const {
        return getFrameMarkers(frame, nullptr, false, -1);
    }

    // ---- Frame caches (SpritePaint.cpp): per palette, per frame, prebuilt pixels or images. Nothing in
    // the library fills them. ----
    IntArray* getFramePixels(int32_t frame, int32_t palette) const;
    javax_microedition_lcdui_Image* getFrameImage(int32_t frame, int32_t palette) const;
    bool hasFrameImage(int32_t frame, int32_t palette) const;
    // Paints the frame's prebuilt picture at the frame rectangle, mirrored the way frame-module offsets
    // are; false when neither cache holds the frame for the current palette.
    bool drawFrameModules(javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t x, int32_t y,
                          int32_t flags);

    // ---- Module images, palettes and caches (SpriteImages.cpp) ----
    bool buildModuleRgb(ByteArray* pixels, int32_t offset, int32_t width, int32_t height);
    IntArray* decodeModulePixels(int32_t module);
    javax_microedition_lcdui_Image* buildPaletteImage(IntArray* rgb, int32_t width, int32_t height,
                                                      int32_t palette, int32_t module);
    void buildCacheImages(int32_t palette, int32_t first, int32_t last, int32_t copyFrom);
    // Cached images for palette p of exactly the modules frame f shows (nested frames followed up to
    // kMaxCacheNesting deep, each module id through remap table r when r >= 0), skipping modules already
    // cached; for animation a, those of every frame it shows. Frames nested deeper are skipped with one
    // diagnostic per sprite.
    void buildFrameCache(int32_t p, int32_t f, int32_t r);
    void buildAnimCache(int32_t p, int32_t a, int32_t r);
    // Module m through remap table r; m itself when r < 0 or the table is missing or too short. Inline
    // for the common r < 0: painters ask per module.
    int32_t remapModule(int32_t r, int32_t m) const { return r < 0 ? m : remapThrough(r, m); }
    int32_t remapThrough(int32_t r, int32_t m) const;
    // What the module draws of one frame share, read once for the frame: the image run, whether the
    // scaling effect is on with its percent (-1 when its record is missing), and whether cached images
    // go straight to the run (a Graphics and a run, not measuring, no sprite effect) with the run's clip
    // as (left, top, right, bottom) relative to the translation. Nothing a module draw does turns an
    // effect or measuring on or off, or moves the clip.
    struct ModulePass {
        javax_microedition_lcdui_Graphics::ImageRun* run;
        bool scaled;
        int32_t percent;
        bool direct;
        int64_t clip[4];
    };
    static ModulePass modulePass(javax_microedition_lcdui_Graphics::ImageRun* run);
    void paintFModuleIn(javax_microedition_lcdui_Graphics* g, const ModulePass& pass, int32_t frame,
                        int32_t i, int32_t x, int32_t y, int32_t flags, int32_t a, int32_t b);
    // paintModule past the remap: module is the remapped index.
    void paintRemapped(javax_microedition_lcdui_Graphics* g, const ModulePass& pass, int32_t module,
                       int32_t x, int32_t y, int32_t flags);
    void paintRemappedChecked(javax_microedition_lcdui_Graphics* g, const ModulePass& pass, int32_t module,
                              int32_t x, int32_t y, int32_t flags);
    void ensurePaletteCache(int32_t palette);
    void allocPaletteCaches(int32_t bank);
    int32_t addPaletteCacheSlot();
    void clearCachedImage(int32_t palette, int32_t module);
    void cacheModuleImage(int32_t module, javax_microedition_lcdui_Image* image);
    // The module image slots of a palette, or null. Inline with cachedImage: sprites ask per module.
    ObjectArray* moduleImageSlots(int32_t palette) const {
        ObjectArray* cache = m_moduleImageCache;
        if (!cache || palette < 0 || palette >= cache->length()) return nullptr;
        return static_cast<ObjectArray*>((*cache)[palette]);
    }
    // The cached image of (palette, module), or null.
    javax_microedition_lcdui_Image* cachedImage(int32_t palette, int32_t module) const {
        ObjectArray* slots = moduleImageSlots(palette);
        return slots && module >= 0 && module < slots->length()
                   ? static_cast<javax_microedition_lcdui_Image*>((*slots)[module])
                   : nullptr;
    }
    void setPalette(int32_t p);
    int32_t addPalette();
    void setPaletteAlpha(int32_t p, int32_t alpha, bool opaqueOnly, bool scale);
    void setPaletteAlphaDefault(int32_t p, int32_t alpha) {
        setPaletteAlpha(p, alpha, m_hasTransparency != 0, m_hasPartialAlpha != 0);
    }
    void tintPalette(int32_t p, int32_t rgb);
    void setPaletteAlphaFromPalette(int32_t p, int32_t q);
    void setPaletteAlphaFromLast(int32_t p) { setPaletteAlphaFromPalette(p, m_paletteCount - 1); }
    static IntArray* getWorkBuffer(IntArray* current);
    static void allocCacheBanks(int32_t n);
    static void allocCacheBank(int32_t bank, int32_t capacity);
    static void freeCacheBank(int32_t bank);

    // ---- Sprite fonts (SpriteFont.cpp) ----
    // Builds the character map from map (bucket count B, B first pairs (code, frame), then extension
    // records: bucket, count n, n pairs) and computes the metrics. A map that is null, has no buckets,
    // whose records run past its end or name a bucket beyond B, or that names a frame the sprite does not
    // have is reported once and leaves an empty map.
    void setCharMap(ShortArray* map);
    // The frame of the character; 1 when the map does not hold it.
    int32_t getCharFrame(int32_t c) const;
    // Font top, height and line spacing from the y offsets of frame 0's first three frame modules (all 0,
    // after one diagnostic, when frame 0 has fewer), and the space width.
    void computeFontMetrics();
    void computeLineSpacing();
    void computeSpaceWidth();
    void resetCharSpacing() { m_charSpacing = 0; }
    // The metrics scaled by the 8.8 font scale when it is 0 or more.
    int32_t getFontHeight() const { return scaledByFont(m_fontHeight); }
    int32_t getLineSpacing() const { return scaledByFont(m_lineSpacing); }
    int32_t getCharSpacing() const { return scaledByFont(m_charSpacing); }
    int32_t getSpaceWidth() const { return scaledByFont(m_spaceWidth); }
    int32_t getCharWidthScaled(int32_t frame) const { return scaledByFont(glyphAdvance(frame)); }
    // The x offset of frame module 0 of the frame; 0 for a frame that does not exist or has none.
    int32_t glyphAdvance(int32_t frame) const;
    int32_t scaledByFont(int32_t value) const;

    // ---- Fields, in declared order ----
    int32_t m_cacheBank = -1;
    bool m_cacheNestingReported = false;
    int32_t m_stampPalette = -1;
    int32_t m_stampValue = -1;
    ByteArray* m_moduleStamps = nullptr;
    int32_t m_fontHeight = 0, m_lineSpacing = 0, m_charSpacing = 0, m_spaceWidth = 0, m_fontTop = 0;
    ObjectArray* m_charMap = nullptr;
    int16_t m_bucketCount = 0;
    int32_t m_fontScale = -1;
    // Text escapes switch these for the rest of a text and every later text in the font; false at
    // creation.
    bool m_fontUnderline = false;
    bool m_fontBold = false;
    int32_t m_moduleCount = 0;
    ShortArray* m_moduleX = nullptr;
    ShortArray* m_moduleY = nullptr;
    ShortArray* m_moduleWidth = nullptr;
    ShortArray* m_moduleHeight = nullptr;
    ShortArray* m_moduleParams = nullptr;
    ShortArray* m_paramIndex = nullptr;
    ByteArray* m_frameFModuleCount = nullptr;
    ShortArray* m_frameFirstFModule = nullptr;
    ByteArray* m_frameRects8 = nullptr;
    ShortArray* m_frameRects16 = nullptr;
    ByteArray* m_rectTable8 = nullptr;
    ShortArray* m_rectTable16 = nullptr;
    ShortArray* m_frameFirstRect = nullptr;
    ByteArray* m_fmIndex = nullptr;
    ShortArray* m_fmX = nullptr;
    ShortArray* m_fmY = nullptr;
    ByteArray* m_fmFlags = nullptr;
    ByteArray* m_animAFrameCount = nullptr;
    ShortArray* m_animFirstAFrame = nullptr;
    ByteArray* m_afFrame = nullptr;
    ByteArray* m_afTime = nullptr;
    ShortArray* m_afX = nullptr;
    ShortArray* m_afY = nullptr;
    ByteArray* m_afFlags = nullptr;
    ObjectArray* m_remapTables = nullptr;
    int32_t m_currentRemap = 0;
    ByteArray* m_pixelData = nullptr;
    IntArray* m_moduleDataOffsets = nullptr;
    int32_t m_flags = 0;
    ObjectArray* m_palettes = nullptr;
    int32_t m_paletteCount = 0;
    int32_t m_coloursPerPalette = 0;
    int32_t m_currentPalette = 0;
    uint8_t m_hasTransparency = 0;
    uint8_t m_hasPartialAlpha = 0;
    int16_t m_pixelFormat = 0;
    int32_t m_indexMask = 0, m_indexWidth = 0;
    ObjectArray* m_trueColourModules = nullptr;
    ObjectArray* m_moduleImageCache = nullptr;
    ObjectArray* m_framePixelCache = nullptr;
    ObjectArray* m_frameImageCache = nullptr;
    ByteArray* m_moduleKinds = nullptr;
    IntArray* m_moduleColours = nullptr;
    // Frame-module and aframe counts, kept for the load-time checks and the fuzzer's walks.
    int32_t m_fmCount = 0, m_frameCount = 0, m_afCount = 0, m_animCount = 0, m_rectCount = 0;
    // A module that could not be decoded has been reported once for this sprite.
    uint8_t m_decodeReported = 0;
    // Palettes (a bit each) in which a paint met a module with neither a cached image nor the raw data
    // to make one (released after only some frames were cached); each is reported once.
    uint16_t m_releasedReported = 0;
};

// Creates a sprite from an entry of the current pack; null when the entry is missing, empty or refused.
ASprite* PackSpriteLoad(int32_t entry, int32_t paletteMask, int32_t paletteOp, int32_t colour,
                        bool buildCache, bool freeRaw);
inline ASprite* PackSpriteLoadDefault(int32_t entry, int32_t paletteMask, bool buildCache, bool freeRaw) {
    return PackSpriteLoad(entry, paletteMask, 0, 0, buildCache, freeRaw);
}

// Frame and aframe painters. With g null they only measure (bounds mode); a paint that starts while
// measuring also measures.
void SpriteFrameDraw(ASprite* sprite, javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t x,
                     int32_t y, int32_t flags, int32_t a, int32_t b);
void SpriteAnimFrameDraw(ASprite* sprite, javax_microedition_lcdui_Graphics* g, int32_t anim, int32_t aframe,
                         int32_t x, int32_t y, int32_t flags, int32_t a, int32_t b);
// Bounds of a frame or an aframe as [min x, min y, max x, max y], max exclusive; a frame without frame
// modules leaves the start values (0x7FFFFFFF, 0x7FFFFFFF, -2147483648, -2147483648).
void SpriteFrameBounds(ASprite* sprite, IntArray* out, int32_t frame, int32_t x, int32_t y, int32_t flags);
void SpriteAnimFrameBounds(ASprite* sprite, IntArray* out, int32_t anim, int32_t aframe, int32_t x, int32_t y,
                           int32_t flags);

// Creates the bank arrays for two banks, bank 0 with 30 slots and bank 1 with 200.
void SpritePaletteBanksInit();

// The sprite class's shared statics; their references are collector roots from the first call on.
struct SpriteStatics {
    bool collectAfterLoad = false;
    IntArray* rect = nullptr; // int[4] for bounds results
    // Bounds mode and the gathered box.
    int32_t boundsMode = 0;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Cache banks: per bank a short[] of keys (-1 empty; palette * 1024 + module), an Object[] of owners.
    ObjectArray* bankKeys = nullptr;
    ObjectArray* bankOwners = nullptr;
    IntArray* bankNext = nullptr;
    IntArray* bankCapacity = nullptr;
};
SpriteStatics& spriteStatics();
// The sprite class's static initialiser: the collect-after-load flag set, the shared rectangle made.
void SpriteStaticInit();
// Forgets every static (tests, end of a run).
void clearSpriteStatics();
// Gives the object factory its ASprite creator, makes SpriteStaticInit the start-up hook and the sprite
// statics a root source. The program calls it before start-up, so the root table holds them.
void registerSpriteCreators();

namespace spritetables {
// Flip flags & 7 to the drawRegion transform code.
inline constexpr int32_t kTransform[8] = {0, 2, 1, 3, 5, 7, 4, 6};
inline constexpr int32_t kFlipH[8] = {1, 0, 3, 2, 6, 7, 4, 5};
inline constexpr int32_t kFlipV[8] = {2, 3, 0, 1, 5, 4, 7, 6};
inline constexpr int32_t kTurn[8] = {4, 5, 6, 7, 3, 2, 1, 0};
} // namespace spritetables

} // namespace kelvra
