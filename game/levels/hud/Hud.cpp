// The fixed HUD: hearts, the lost-heart indicator, the counter panel, the section banner and the time
// limit.
#include "game/levels/hud/Hud.h"

#include <algorithm>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/hud/HudText.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/WorldState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// The hearts rest on the hero's start health being at most this many.
constexpr int32_t kMaxHearts = 8;
constexpr int32_t kMode1MaxHealth = 3;
// From the end of the play-mode-1 sprite table.
constexpr int32_t kMode1HudFromEnd = 3, kMode1BannerFromEnd = 2;
constexpr int32_t kIndicatorAnim = 1;
constexpr int32_t kAnchorLeftVCentre = 6;
// The banner stands still for its first part and slides out in its last kBannerSlideMs.
constexpr int32_t kBannerSlideMs = 500;
constexpr int32_t kTimeTextX = 98, kTimeTextY = 20, kTimeTextChars = 8;

// Marker n of markers into (x, y); false when there is no such marker.
bool markerAt(IntArray* markers, int32_t n, int32_t& x, int32_t& y) {
    if (!markers || n < 0 || 2 * n + 1 >= markers->length()) return false;
    x = (*markers)[2 * n];
    y = (*markers)[2 * n + 1];
    return true;
}

void frameAt(ASprite* sprite, int32_t frame, int32_t x, int32_t y) {
    if (sprite && frame >= 0 && frame < sprite->m_frameCount)
        SpriteFrameDraw(sprite, zrlib().currentGraphics, frame, x, y, 0, 0, 0);
}

ASprite* fromEnd(int32_t n) {
    ObjectArray* sprites = world().level.featureSprites;
    return sprites ? levelSprite(sprites->length() - n) : nullptr;
}

// The counter panel and its count.
void counterPanelDraw(ASprite* sprite) {
    frameAt(sprite, hudframe::kCounterPanel, 0, 0);
    int32_t x = 0, y = 0;
    if (markerAt(HudFrameMarkers(sprite, hudframe::kCounterPanel), 0, x, y))
        HudTextDraw(kHudTextFont, HudCounterText(levelLoad().hud.hudCounter), x, y, kAnchorLeftVCentre);
}

} // namespace

HudStatics& hudStatics() {
    static HudStatics statics;
    return statics;
}

void HudStaticsReset() {
    hudStatics() = HudStatics{};
}

ASprite* HudSprite() {
    return world().map.playMode == 1 ? fromEnd(kMode1HudFromEnd) : levelSprite(kHudSpriteSlot);
}

ASprite* HudBannerSprite() {
    return world().map.playMode == 1 ? fromEnd(kMode1BannerFromEnd) : levelSprite(kHudBannerSpriteSlot);
}

IntArray* HudFrameMarkers(ASprite* sprite, int32_t frame) {
    if (!sprite || frame < 0 || frame >= sprite->m_frameCount) return nullptr;
    return sprite->getFrameMarkers(frame, nullptr, false, -1);
}

void HudDraw() {
    PlayState& play = levels().play;
    if (play.hudHidden) return;
    const bool mode1 = world().map.playMode == 1;
    ASprite* sprite = HudSprite();
    int32_t h = 0, hmax = 0;
    if (mode1) {
        h = levels().play.screenClearStock;
        hmax = kMode1MaxHealth;
    } else if (const cEntity* hero = entityTable().heroEntity) {
        h = hero->health;
        hmax = hero->startHealth;
    }

    if (play.currentLevel == 2 && play.abilityFlag) counterPanelDraw(sprite);

    // Full hearts; their palette darkens with every hit point lost.
    int32_t indicatorX = 0, indicatorY = 0;
    if (IntArray* full = HudFrameMarkers(sprite, hudframe::kFullHearts)) {
        if (!mode1) sprite->setPalette(h == hmax ? 0 : std::min(kMaxHearts - h, sprite->m_paletteCount - 1));
        int32_t x = 0, y = 0;
        for (int32_t n = 0; n < h && markerAt(full, n, x, y); ++n)
            if (animExists(sprite, 0))
                SpriteAnimFrameDraw(sprite, zrlib().currentGraphics, 0, 0, x, y, 0, 0, 0);
        if (h != hmax) markerAt(full, h, indicatorX, indicatorY);
    }

    // Empty hearts, shifted by the marker that frame 2 keeps for the health.
    IntArray* empty = HudFrameMarkers(sprite, hudframe::kEmptyHearts);
    IntArray* shifts = HudFrameMarkers(sprite, hudframe::kEmptyShift);
    if (hmax > h && empty && shifts) {
        int32_t shift = 0, unused = 0, x = 0, y = 0;
        markerAt(shifts, kMaxHearts - 1 - h, shift, unused);
        for (int32_t n = std::max(h, 0); n < hmax; ++n)
            if (markerAt(empty, n, x, y)) frameAt(sprite, hudframe::kEmptyHeart, x + shift, y);
    }

    // A recorded hit starts the indicator at the first lost heart; a hit that took nothing waits.
    int32_t& recorded = levelLoad().hud.hudIndicatorAnim;
    ZRLibPlayer* indicator = world().level.hudIndicatorPlayer;
    if (recorded != -1 && recorded != h) {
        // A sprite without the burst has nothing to show (and its frame count must not be read).
        if (indicator && animExists(indicator->m_sprite, kIndicatorAnim)) {
            indicator->m_x = indicatorX;
            indicator->m_y = indicatorY;
            AnimPlayerSetAnim(indicator, kIndicatorAnim, 1);
        }
        recorded = -1;
    }
    // The indicator advances here, in the paint.
    if (animShown(indicator)) {
        indicator->update(zrlib().frameDelta);
        if (animShown(indicator)) PlayerRender(indicator);
    }

    if (sprite && sprite->m_paletteCount > 0) sprite->setPalette(0);
    HudSectionBannerDraw(sprite);
}

void HudSectionBannerDraw(ASprite* hudSprite) {
    int32_t& timer = levels().play.hudBannerTimer;
    if (timer <= 0) return;
    const int32_t t = timer;
    const int32_t slide = t < kBannerSlideMs ? t - kBannerSlideMs : 0;
    timer -= zrlib().frameDelta;
    ASprite* banner = HudBannerSprite();
    int32_t spriteX = 0, spriteY = 0, textX = 0, textY = 0;
    IntArray* markers = HudFrameMarkers(hudSprite, hudframe::kBanner);
    if (!markerAt(markers, 0, spriteX, spriteY) || !markerAt(markers, 1, textX, textY)) return;

    String* text = HudCounterText(levels().upgrades.levelPickupCount);
    int32_t offset = 0;
    if (timer < kBannerSlideMs)
        offset =
            static_cast<int32_t>(int64_t(textX + HudTextWidth(kHudTextFont, text)) * slide / kBannerSlideMs);

    // One frame every two paints. A banner sprite without animation 0 has no frame to show: the text
    // still slides.
    const int32_t frames = animExists(banner, 0) ? banner->getAFrameCount(0) : 0;
    if (frames > 0) {
        SpriteAnimFrameDraw(banner, zrlib().currentGraphics, 0, (zrlib().frameCount / 2) % frames,
                            spriteX + offset, spriteY, 0, 0, 0);
    } else if (!hudStatics().bannerAnimReported) {
        hudStatics().bannerAnimReported = 1;
        DebugPrintf("HUD: the section banner sprite has no animation 0; only its text is shown\n");
    }
    HudTextDraw(kHudTextFont, text, textX + offset, textY, kAnchorLeftVCentre);
}

String* HudTimeText(int32_t t) {
    const int32_t minutes = t / 60000;
    const int32_t seconds = t / 1000 - 60 * minutes;
    StringBuffer* b = StringBuffer::create();
    if (!b) return nullptr;
    if (String* s = StringLiteralPool(pool::kEmpty)) b->append(s);
    b->append(minutes);
    if (String* s = StringLiteralPool(pool::kColon)) b->append(s);
    if (seconds < 10) b->append(u'0');
    b->append(seconds);
    return b->toString();
}

void HudTimeLimitDraw() {
    if (gameValues().levelScreens.qvgaLayout) {
        LevelTimerDrawQvga();
        return;
    }
    HudTimeLimitDrawAt(kTimeTextX, kTimeTextY);
}

void HudTimeLimitDrawAt(int32_t x, int32_t y) {
    TextState& text = flow().text;
    text.textCharLimit = kTimeTextChars;
    HudTextDraw(kHudTextFont, HudTimeText(entityStandIn().heroTimeLeft), x, y, kAnchorLeftVCentre);
    text.textCharLimit = -1;
}

} // namespace kelvra
