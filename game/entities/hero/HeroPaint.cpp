// The hero's extra paints: the pose trail and the after-images drawn from it, the level-timer image and
// the rope.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/world/features/SceneFade.h"
#include "game/world/map/PlayMap.h"
#include "game/world/objects/ChainSegmentDraw.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

// Keeps the hero's last five poses in a flat array of shorts, oldest first, and paints from it.
// HeroTrailRecord shifts the records down and writes the newest at the end; the after-images draw
// all the filled ones under the hero, and the level-timer image draws a single one. The rope paint
// does not use the trail: it joins the hero's frame to the hang point. Record coordinates are
// world pixels, and the view origin is subtracted when painting.
constexpr int32_t kTrailRecords = 5, kTrailWords = 5;
constexpr int32_t kTrailX = 0, kTrailY = 1, kTrailAnim = 2, kTrailFrame = 3, kTrailFlip = 4;
// The level-timer image is the pose three records back.
constexpr int32_t kTimerRecord = 3;
constexpr int32_t kTimerEffectMask = 4;
constexpr int32_t kFirstTrailPalette = 3, kTimerPalette = 1;
constexpr int32_t kRopeStyle = 4;
constexpr int32_t kPlayLayer = 3;

int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}

// The trail, made (all -1) when the hero is painted before its record set it up.
ShortArray* trail() {
    // A reference to the static itself, so a trail made here is kept for later calls. It stays
    // null when the allocation fails, and callers check for that.
    ShortArray*& t = heroStatics().heroTrail;
    if (!t) {
        t = newShortArray(kTrailRecords * kTrailWords);
        if (t)
            for (int32_t i = 0; i < t->length(); ++i)
                (*t)[i] = -1;
    }
    return t;
}

// Record 3, word 1 (its y) is at index 3 * 5 + 1 = 16.
int32_t word(const ShortArray& t, int32_t record, int32_t w) {
    return t[record * kTrailWords + w];
}

// An empty record holds -1 in both words, and either one alone is enough to hide it.
bool recordShown(const ShortArray& t, int32_t record) {
    return word(t, record, kTrailAnim) != -1 && word(t, record, kTrailFrame) != -1;
}

// Paints a trail record on the layer-3 view; a pose the sprite lacks is left out.
void paintRecord(ASprite* sprite, const ShortArray& t, int32_t record) {
    const int32_t anim = word(t, record, kTrailAnim), frame = word(t, record, kTrailFrame);
    if (!SpriteHasAFrame(sprite, anim, frame)) return;
    SpriteAnimFrameDraw(
        sprite, zrlib().currentGraphics, anim, frame, word(t, record, kTrailX) - PlayMapViewX(),
        word(t, record, kTrailY) - TileLayerOrigin(kPlayLayer), word(t, record, kTrailFlip), 0, 0);
}

} // namespace

void HeroTrailRecord(cEntity* hero) {
    ShortArray* t = hero ? trail() : nullptr;
    if (!t || t->length() < kTrailRecords * kTrailWords) return;
    ShortArray& r = *t;
    // Moves 20 words down by one record, dropping the oldest. The source lies ahead of the target,
    // so the copy must run upwards or it would overwrite words not yet moved.
    for (int32_t i = 0; i < (kTrailRecords - 1) * kTrailWords; ++i)
        r[i] = r[i + kTrailWords];
    const ZRLibPlayer* p = hero->player;
    const int32_t anim = p ? p->m_animation : -1;
    int16_t* last = &r[(kTrailRecords - 1) * kTrailWords];
    // Stored as whole pixels because a short cannot hold the fixed-point value: pixel 200 is
    // already 51200. The position is the previous one, while the pose is the current one.
    last[kTrailX] = static_cast<int16_t>(pixel(hero->prevX));
    last[kTrailY] = static_cast<int16_t>(pixel(hero->prevY));
    last[kTrailAnim] = static_cast<int16_t>(anim);
    // Without a player anim is -1, so p is not read here and the record counts as empty.
    last[kTrailFrame] = static_cast<int16_t>(anim < 0 ? -1 : p->m_aframe);
    last[kTrailFlip] = static_cast<int16_t>(p && p->m_flipFlags == 1 ? 1 : 0);
}

void HeroAfterImagesDraw(cEntity* hero) {
    // While this effect flag is set nothing is painted here, the hero included.
    if (!hero || LevelEffectFlag(kTimerEffectMask)) return;
    ASprite* sprite = hero->sprite;
    const ShortArray* t = heroStatics().heroTrail;
    if (sprite && t && t->length() >= kTrailRecords * kTrailWords) {
        int32_t record = 0, palette = kFirstTrailPalette;
        if (recordShown(*t, 0)) {
            sprite->setPalette(kFirstTrailPalette);
            paintRecord(sprite, *t, 0);
            record = 1;
            palette = kFirstTrailPalette + 1;
        }
        // Older poses take the palettes from 3 on; the last palette tints every newer one.
        for (; record < kTrailRecords; ++record) {
            if (!recordShown(*t, record)) continue;
            // With six palettes and five filled records, the oldest takes 3, the next 4 and the
            // other three 5. An empty record is skipped without using up a palette.
            if (palette < sprite->m_paletteCount) sprite->setPalette(palette);
            paintRecord(sprite, *t, record);
            if (palette < sprite->m_paletteCount - 1) ++palette;
        }
    }
    // Drawn last so that the hero covers its own images, and drawn even when the sprite or the
    // trail is missing.
    EntityDraw(hero);
}

void HeroLevelTimerImageDraw(cEntity* hero) {
    if (!hero || levels().play.sequenceActive) return;
    ASprite* sprite = hero->sprite;
    const ShortArray* t = heroStatics().heroTrail;
    // Records count from the oldest, so index 3 is the second newest of the five.
    if (!sprite || !t || t->length() < kTrailRecords * kTrailWords || !recordShown(*t, kTimerRecord)) return;
    // Without a player both values are -1, which a filled record cannot match, so the image is
    // still painted.
    const ZRLibPlayer* p = hero->player;
    const int32_t anim = p ? p->m_animation : -1, frame = p ? p->m_aframe : -1;
    // A hero standing still in the same pose would only cover itself.
    if (word(*t, kTimerRecord, kTrailAnim) == anim && word(*t, kTimerRecord, kTrailFrame) == frame &&
        word(*t, kTimerRecord, kTrailX) == pixel(hero->x) &&
        word(*t, kTimerRecord, kTrailY) == pixel(hero->y))
        return;
    if (sprite->m_paletteCount > 1) sprite->setPalette(kTimerPalette);
    paintRecord(sprite, *t, kTimerRecord);
}

void HeroRopeDraw(cEntity* hero) {
    const HeroStatics& h = heroStatics();
    if (!hero || !hero->hangActive || !hero->player) return;
    // The rope starts at the first two words of the frame rectangle. hangX and hangY are already
    // whole pixels, so unlike the hero's position they are not shifted.
    const IntArray* r = AnimPlayerFrameRect(hero->player, pixel(hero->x), pixel(hero->y));
    if (!r || r->length() < 2) return;
    const int32_t ox = PlayMapViewX(), oy = TileLayerOrigin(kPlayLayer);
    ChainSegmentDraw(kRopeStyle, (*r)[0] - ox, (*r)[1] - oy, hero->hangX - ox, hero->hangY - oy, -1);
    // Rendered after the segment so that the hook lies over the rope's end.
    if (ZRLibPlayer* hook = h.heroExtraAnim) {
        hook->m_x = hero->hangX - ox;
        hook->m_y = hero->hangY - oy;
        PlayerRender(hook);
    }
}

} // namespace kelvra
