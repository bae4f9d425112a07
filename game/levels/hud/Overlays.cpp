// The painters over the play scene: the sliding ability banner, the world animations with their labels,
// and the held entity's health bar.
#include "game/levels/hud/Overlays.h"

#include <algorithm>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/flow/FlowState.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/LevelsState.h"
#include "game/levels/hud/HudText.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

using Graphics = javax_microedition_lcdui_Graphics;

// The layer whose view origin turns world pixels into screen pixels for the hero and the world
// animations alike.
constexpr int32_t kMapLayer = 3;
// The banner moves in paints, not in time.
constexpr int32_t kBannerDownStep = 5, kBannerUpStep = 3;
// Modules 0 and 1 of frame 0 are the two panels; 2 and 3 are the alternatives for the last piece.
constexpr int32_t kBannerModules = 4;
// World animations shown beside the hero stand this far to its side.
constexpr int32_t kFollowOffset = 40;
constexpr int32_t kLabelMargin = 4, kLabelShadowPalette = 4;
constexpr int32_t kAnchorCentre = 3;
constexpr int32_t kBarHeight = 8, kBarBottomGap = 13;
constexpr int32_t kBarFill = 0xFF0000, kBarEmpty = 0x7F7F7F, kBarOutline = 0xFFFFFF;
constexpr int32_t kHeldBossTypes[] = {37, 92};
constexpr int32_t kTypeBlockingKey17 = 92;

// The palette is set before each module because the sprite keeps the last one chosen.
void bannerModuleDraw(ASprite* s, int32_t i, int32_t palette, int32_t x, int32_t y) {
    s->setPalette(palette);
    s->paintFModule(zrlib().currentGraphics, 0, i, x, y, 0, 0, 0);
}

// Tests only the upper bound: k must not be negative.
ZRLibPlayer* worldPlayer(int32_t k) {
    ObjectArray* players = levelLoad().hud.worldAnimPlayers;
    return players && k < players->length() ? static_cast<ZRLibPlayer*>((*players)[k]) : nullptr;
}

// Word i of world animation slot k; -1 outside the slots.
int32_t slotWord(int32_t k, int32_t i) {
    IntArray* slots = levelLoad().hud.worldAnimSlots;
    // A slot is three words, world x, world y and label, so slot 2 uses words 6 to 8.
    const int32_t n = 3 * k + i;
    return slots && n < slots->length() ? (*slots)[n] : -1;
}

// The label under a world animation, kept on the screen, with its shadow.
void worldLabelDraw(const ZRLibPlayer* player, int32_t label, int32_t sx, int32_t sy) {
    const int32_t sw = flow().canvas.screenWidth;
    // The icon's width is read from the frame numbered as the player's aframe index.
    const ASprite* sprite = player->m_sprite;
    const int32_t w = sprite && player->m_aframe >= 0 && player->m_aframe < sprite->m_frameCount
                          ? sprite->getFrameWidth(player->m_aframe)
                          : 0;
    // The test uses the icon's place and not the text's: with an icon 20 wide on a 240 screen,
    // labels are painted for sx from -20 to 260.
    if (sx + w < 0 || sx - w > sw) return;
    ASprite* font = FontInSlot(kHudLabelFont);
    Graphics* g = zrlib().currentGraphics;
    String* text = HudLabel(label);
    if (!font || !g || !text) return;
    StringSize(font, text, nullptr);
    const int32_t half = (flow().text.textWidth + kLabelMargin) / 2;
    // A text 60 wide gives half = 32, so on a 240 screen its centre stays within 32 to 208. The
    // outer max decides when the text is wider than the screen, which keeps its left end visible.
    const int32_t x = std::max(half, std::min(sx, sw - half));
    // The shadow goes first, one pixel left and one down, so that the text covers it; the font is
    // back on palette 0 afterwards.
    font->setPalette(kLabelShadowPalette);
    StringDraw(font, g, text, nullptr, x - 1, sy + 19, kAnchorCentre, true);
    font->setPalette(0);
    StringDraw(font, g, text, nullptr, x, sy + 18, kAnchorCentre, true);
}

} // namespace

// Moves the banner one step per call, then paints it. A bannerY of 0 is fully down and
// -bannerHeight or less is hidden. With a height of 20 it comes down in four paints, and once the
// timer has run out it rises in seven, ending at -21 because the last step may overshoot.
void BannerSlideDraw() {
    const PlayState& play = levels().play;
    OverlayState& o = flow().overlays;
    if (play.currentLevel <= 2 && !play.abilityFlag) return;
    if (o.bannerTimer > 0) {
        o.bannerY = std::min(0, o.bannerY + kBannerDownStep);
        o.bannerTimer -= zrlib().frameDelta;
    } else if (o.bannerY > -o.bannerHeight) {
        o.bannerY -= kBannerUpStep;
    }
    // The slide has already advanced here, so it keeps its course through paints that show
    // nothing.
    if (play.heroBaseAnim <= 0 && !play.abilityFlag) return;
    ASprite* s = o.bannerSprite;
    if (!s || s->m_frameCount < 1 || s->getFModuleCount(0) < kBannerModules) return;
    const int32_t x = flow().canvas.screenWidth / 2 - o.bannerHalfWidth, y = o.bannerY;
    // The highlighted panel (palette 1) shows which of the two modes is current.
    const bool first = play.heroBaseAnim == 1;
    bannerModuleDraw(s, first ? 0 : 1, 1, x, y);
    bannerModuleDraw(s, first ? 1 : 0, 0, x, y);
    // Module 3 stands for fully down or on the way up, module 2 for the way down.
    const bool downOrRising = o.bannerY == 0 || (o.bannerTimer <= 0 && o.bannerY > -o.bannerHeight);
    bannerModuleDraw(s, downOrRising ? 3 : 2, 0, x, y);
}

// Places, advances and paints the world animations, then their labels. The players live in screen
// coordinates while the slots hold world ones, so positions are worked out afresh on each paint as
// the view scrolls.
void ActiveSlotsDraw() {
    const HudTables& h = levelLoad().hud;
    if (!h.worldAnimPlayers) return;
    const int32_t viewX = TileLayerViewX(kMapLayer), viewY = TileLayerOrigin(kMapLayer);
    const cEntity* hero = entityTable().heroEntity;
    int32_t heroX = 0, heroY = 0;
    if (hero) {
        // The entity's x has 8 fraction bits and is rounded to a pixel (2560 gives 10); the box
        // edges used for y are already pixels.
        heroX = ((hero->x + 128) >> 8) - viewX;
        heroY = hero->boxTop + (hero->boxBottom - hero->boxTop) / 2 - viewY;
    }
    for (int32_t k = 0; k < kWorldAnimPlayerCount; ++k) {
        ZRLibPlayer* player = worldPlayer(k);
        if (!player || player->m_animation == -1) continue;
        const int32_t sx = slotWord(k, 0) - viewX, sy = slotWord(k, 1) - viewY;
        // Bit k of the mask makes slot k follow the hero: a mask of 2 lets slot 1 follow and
        // leaves the others at their own place. A follower whose animation is not followAnimId
        // keeps its last position.
        if (!(h.worldAnimFollowMask >> k & 1)) {
            player->m_x = sx;
            player->m_y = sy;
        } else if (player->m_animation == h.followAnimId && hero) {
            player->m_x = heroX + (hero->facing == 1 ? -kFollowOffset : kFollowOffset);
            player->m_y = heroY;
        }
        if (animShown(player)) {
            player->update(zrlib().frameDelta);
            // Asked again because the update may have just ended the animation.
            if (animShown(player)) PlayerRender(player);
        }
        // The label stays at the slot's own place, even when its animation follows the hero.
        if (const int32_t label = slotWord(k, 2); label != -1) worldLabelDraw(player, label, sx, sy);
    }
}

void BossHealthBarDraw() {
    if (gameValues().levelScreens.qvgaLayout) {
        BossHealthBarDrawQvga();
        return;
    }
    const int32_t sw = flow().canvas.screenWidth, sh = flow().canvas.screenHeight;
    const int32_t width = sw / 2;
    // On a 240 x 320 screen this is a bar 120 wide at x 60, y 307.
    BossHealthBarPaint((sw - width) / 2, sh - kBarBottomGap, width);
}

void BossHealthBarPaint(int32_t x, int32_t y, int32_t width) {
    const cEntity* held = camera().heldTarget;
    if (!held || std::find(std::begin(kHeldBossTypes), std::end(kHeldBossTypes), held->type) ==
                     std::end(kHeldBossTypes))
        return;
    // Set before the Graphics check, so the key is blocked even in a paint that can draw nothing.
    if (held->type == kTypeBlockingKey17) flow().overlays.key17ActionBlocked = 1;
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    // A start health of 0 or less would divide by zero: such an entity shows the empty bar.
    const int32_t fill =
        held->startHealth > 0
            ? static_cast<int32_t>(int64_t(width) * std::max(0, held->health) / held->startHealth)
            : 0;
    // Red and grey meet at x + fill: width 120 with 30 of 90 health left gives 40 red pixels and
    // 80 grey. The product is taken in 64 bits so that a large health cannot overflow it, and
    // health below 0 counts as 0.
    g->setColor(kBarFill);
    g->fillRect(x, y, fill, kBarHeight);
    g->setColor(kBarEmpty);
    g->fillRect(x + fill, y, width - fill, kBarHeight);
    g->setColor(kBarOutline);
    // Painted last to lie over both fills; drawRect puts its right and bottom edges at x + width
    // and y + height, one pixel beyond them.
    g->drawRect(x, y, width, kBarHeight);
}

// The order is the stacking: the health bar covers the animations, and these cover the banner.
void InGameOverlaysDraw() {
    BannerSlideDraw();
    ActiveSlotsDraw();
    BossHealthBarDraw();
}

} // namespace kelvra
