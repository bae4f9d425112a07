// Stand-in until the entity subsystem lands (see Mode1HeroStandIn.h).
#include "game/entities/standin/Mode1HeroStandIn.h"

#include <algorithm>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/loading/LevelLoadState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

constexpr int32_t kHeroHearts = 3;
constexpr int32_t kHeroBaseAnim = 1;
constexpr int32_t kHeroLayer = 3;
// The sample figure: 24 x 32 anchored at its bottom centre; the box is a little smaller.
constexpr int32_t kBoxHalfWidth = 10, kBoxHeight = 28;

// The sample hero sprite of the "/hero" pack, loaded on the hero's first paint; one try per hero.
ASprite* heroSprite(cEntity* hero) {
    constexpr int32_t kFirstPaletteOnly = 1;
    // Remembers the address of the last hero a load was tried for; it is compared, not
    // dereferenced. A failed load leaves the sprite null, and without this the pack would be
    // opened again on each paint.
    static const cEntity* triedFor = nullptr;
    if (!hero->sprite && triedFor != hero) {
        triedFor = hero;
        if (String* name = String::initFromCString("/hero")) PackOpen(name);
        hero->sprite = PackSpriteLoad(0, kFirstPaletteOnly, 0, 0, true, true);
        // Runs after a failed load as well. Dropping the exception turns a missing pack into a
        // null sprite, for which Mode1HeroDraw paints nothing.
        PackStreamClose();
        dropPendingException();
    }
    return hero->sprite;
}

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

bool held(int32_t a, int32_t b) {
    return ZRLib::isKeyHeld(a) || ZRLib::isKeyHeld(b);
}

// Neither or both directions held gives 0, so opposite keys cancel out.
int32_t axis(bool less, bool more) {
    return less == more ? 0 : less ? -kMode1HeroSpeed : kMode1HeroSpeed;
}

void heroBoxSet(cEntity* hero) {
    const int32_t x = px(hero->x), y = px(hero->y);
    hero->boxLeft = x - kBoxHalfWidth;
    hero->boxTop = y - kBoxHeight;
    hero->boxRight = x + kBoxHalfWidth;
    hero->boxBottom = y;
}

// A hit that took the hero's health costs a heart; the last one restarts the section.
void heartLost(cEntity* hero) {
    // A reference into the HUD's state, so the decrement and the refill below change the HUD's own
    // count.
    int32_t& hearts = hudStatics().mode1HeroHealth;
    hero->health = 1;
    hearts -= 1;
    entityTable().invulnerableTime = kMode1HeroImmunity;
    if (hearts > 0) return;
    hearts = kHeroHearts;
    levelLoad().sectionReady = 0;
}

} // namespace

int32_t Type47RecordInit(cEntity* hero, ByteArray*, int32_t) {
    if (!hero) return 0;
    hero->type = kMode1HeroType;
    auto* player = newObject<ZRLibPlayer>();
    if (player) player->init(nullptr, flow().canvas.screenWidth / 2, flow().canvas.screenHeight / 2);
    hero->player = player;
    hero->x = hero->prevX = (flow().canvas.screenWidth / 2) << 8;
    hero->y = hero->prevY = (flow().canvas.screenHeight / 2) << 8;
    // Has to follow the position above, since the box is derived from x and y.
    heroBoxSet(hero);
    hero->requestedState = 0;
    hero->health = 1;
    EntityLayerSet(hero, kHeroLayer);
    hudStatics().mode1HeroHealth = kHeroHearts;
    entityTable().invulnerableTime = 0;
    levels().play.heroBaseAnim = kHeroBaseAnim;
    return 0;
}

void Mode1HeroUpdate(cEntity* hero) {
    if (!hero) return;
    int32_t& immunity = entityTable().invulnerableTime;
    const int32_t ms = zrlib().frameDelta;
    // Counted down before the hit check, so a hit found in the frame the immunity runs out costs a
    // heart: 10 ms left and a 16 ms frame give 0.
    immunity = std::max(0, immunity - ms);
    // Hits while immune cost nothing: the walls touch the hero in every frame it stays in them.
    if (hero->health <= 0 && immunity > 0)
        hero->health = 1;
    else if (hero->health <= 0)
        heartLost(hero);
    hero->prevX = hero->x;
    hero->prevY = hero->y;
    hero->vx = axis(held(3, 10), held(4, 12));
    hero->vy = axis(held(1, 8), held(2, 14));
    const CanvasState& canvas = flow().canvas;
    // The product is taken in 64 bits, then the new position is rounded to whole pixels: at 51200
    // for 16 ms the step is 819, which moves the hero by 3 pixels.
    const int32_t x = px(hero->x + int32_t(int64_t{hero->vx} * ms / 1000));
    const int32_t y = px(hero->y + int32_t(int64_t{hero->vy} * ms / 1000));
    // x and y mark the bottom centre of the box, so these limits keep the whole box in the
    // picture: at 640 x 480, x stays in 10 to 630 and y in 28 to 480. The inner max keeps the
    // upper limit from falling below the lower one, which std::clamp does not allow.
    hero->x = std::clamp(x, kBoxHalfWidth, std::max(kBoxHalfWidth, canvas.screenWidth - kBoxHalfWidth)) << 8;
    hero->y = std::clamp(y, kBoxHeight, std::max(kBoxHeight, canvas.screenHeight)) << 8;
    heroBoxSet(hero);
}

void Mode1HeroDraw(cEntity* hero) {
    ASprite* sprite = hero ? heroSprite(hero) : nullptr;
    if (!sprite || sprite->getFrameCount() < 1) return;
    SpriteFrameDraw(sprite, zrlib().currentGraphics, 0, px(hero->x), px(hero->y), 0, 0, 0);
}

void Mode1HeroStandInInstall() {
    EntityRegisterType(
        kMode1HeroType,
        EntityTypeHandlers{.paint = Mode1HeroDraw, .update = Mode1HeroUpdate, .order = FamilyOrder{}});
}

} // namespace kelvra
