/*
 * Keeps the level's collectable items in a flat table of shorts and carries them from spawning to
 * collection. PickupSpawn fills a free record and files it in the grid. PickupsUpdate queries the
 * grid and hands each hit to updateOne, which animates the item, lets it fall or starts its
 * flight; PickupFlyStep then brings it to the hero and PickupCollect applies its bonus. Queries
 * leave their hits in the shared gridLinksResult, which is read straight afterwards. Play mode 1
 * takes the hero's position as relative to the view, play mode 0 as map pixels. Nothing can be
 * spawned until PickupTableCreate has succeeded.
 */
#include "game/world/pickups/Pickups.h"

#include "classlib/util/Random.h"
#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/LittleEndian.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using namespace pickup;

namespace {

constexpr int32_t kPlacedSprite = 10;
constexpr int32_t kShowerSprite = 10;
constexpr int32_t kReach = 96; // play mode 0; play mode 1 reads the program's reach
constexpr int32_t kFallStop = 96;
constexpr int32_t kShortFlight = 1200, kLongFlight = 3000;
constexpr int32_t kHudHighlight = 2500;
constexpr int32_t kBonusCap = 3;
constexpr int32_t kCatchAnim = 172;
constexpr int32_t kHeroFlagAnimOnly = 15;
constexpr int32_t kScrollingLevel = 6;

// word and setWord add a word number to a record's offset without testing the table, so a caller
// has to know that it exists.
int32_t word(int32_t offset, int32_t w) {
    return (*world().level.pickups)[offset + w];
}
// Values are cut to 16 bits: a position or time above 32767 would wrap to a negative number.
void setWord(int32_t offset, int32_t w, int32_t v) {
    (*world().level.pickups)[offset + w] = static_cast<int16_t>(v);
}

// Turns a position in 1/256 pixel into the nearest whole pixel: 384 (1.5 pixels) gives 512 >> 8 =
// 2.
int32_t pixel(int32_t v) {
    return jint::add(v, 128) >> 8;
}

cEntity* hero() {
    return entityTable().heroEntity;
}

// The cell is worked out from the record's x and y, so both must be written before this runs.
void file(int32_t offset) {
    ShortArray* grid = world().level.pickupGrid;
    GridInsert(grid, world().level.pickups, offset, GridCellAt(grid, word(offset, kX), word(offset, kY)));
}

// Hides the item and takes it out of the grid, so a hidden item is never filed.
void hide(int32_t offset) {
    setWord(offset, kFrame, -1);
    setWord(offset, kFlightTime, -1);
    // The cell test lets hide run on a record that is not filed, as PickupSpawn does with most
    // free slots.
    if (word(offset, kGridCell) != -1) {
        GridRemove(world().level.pickupGrid, world().level.pickups, offset);
        setWord(offset, kGridCell, -1);
    }
}

bool playModeOne() {
    return world().map.playMode == 1;
}

int32_t viewY() {
    return TileLayerOrigin(kPlayMapLayer);
}

void heroPlay(int32_t anim) {
    if (cEntity* h = hero(); h && h->player) AnimPlayerSetAnim(h->player, anim, -1);
}

int32_t sharedDraw() {
    java_util_Random* r = zrlib().sharedRandom;
    if (!r) return 0;
    const int32_t v = r->next(32);
    return v < 0 ? jint::neg(v) : v;
}

// The shower's end: the hero lets go of its catch and the picture fades back in.
void showerEnd() {
    heroPlay(0);
    PlayState& play = levels().play;
    play.sceneFadeState = 1;
    play.sceneFadeAlpha = 255;
    world().level.showerCount = 0;
}

// levelPickupCount also measures a shower's progress: PickupsUpdate compares its growth since the
// start with the number of items spawned.
void countItem() {
    UpgradeState& u = levels().upgrades;
    u.levelPickupCount += 1;
    u.levelPoints += 1;
    levels().play.hudBannerTimer = kHudHighlight;
}

void burst(int32_t x, int32_t y) {
    const int32_t e = EmitterStart(x, y);
    if (e < 0) return;
    using namespace emitter;
    EmitterFieldSet(e, kState, kOneBatch);
    EmitterFieldSet(e, kParticleAnim, 3);
    EmitterFieldSet(e, kCapacity, 10);
    EmitterFieldSet(e, kMinPerUpdate, 8);
    EmitterFieldSet(e, kMaxPerUpdate, 10);
    EmitterFieldSet(e, kAngleSpread, 256);
    EmitterFieldSet(e, kSpeed, 40);
    EmitterFieldSet(e, kSpeedSpread, 2);
    EmitterFieldSet(e, kLife, 300);
    EmitterRestart(e);
}

// A missing sprite or animation gives 0, which makes updateOne hold the item at frame 0.
int32_t animFrames(int32_t offset) {
    ASprite* s = levelSprite(word(offset, kSprite));
    const int32_t a = word(offset, kAnim);
    return animExists(s, a) ? s->getAFrameCount(a) : 0;
}

void updateOne(int32_t p, cEntity* h) {
    const int32_t delta = zrlib().frameDelta;
    const int32_t frame = word(p, kFrame) + 1;
    // The frame wraps to 0 and not to -1, because -1 marks a hidden item.
    setWord(p, kFrame, frame >= animFrames(p) ? 0 : frame);
    // A flight time of 0 or more means the item is already on its way to the hero, so falling and
    // the reach test no longer apply.
    if (word(p, kFlightTime) >= 0) {
        PickupFlyStep(p);
        return;
    }
    const int32_t hx = pixel(h->x), hy = pixel(h->y);
    const int32_t mid = (h->boxTop + h->boxBottom) / 2;
    if (word(p, kKind) == kFalling) {
        // The part of a pixel left over is carried to the next frame: dropped, a short frame time slows
        // the fall and one under 1000 / fallSpeed ms stops it, so the shower would never be caught.
        const int32_t fall = jint::add(jint::mul(word(p, kFallSpeed), delta), word(p, kFallCarry));
        // At 40 pixels a second and 16 ms a frame, the first step gives 640: no movement, carry
        // 640. The second gives 1280: one pixel down, carry 280.
        setWord(p, kY, word(p, kY) + jint::div(fall, 1000));
        setWord(p, kFallCarry, jint::rem(fall, 1000));
        // From 96 pixels above the hero's y downwards, the time leaves its resting value of -1: a
        // 16 ms frame makes it 15, and the next update takes the flight branch.
        if (word(p, kY) >= hy - kFallStop) setWord(p, kFlightTime, word(p, kFlightTime) + delta);
    }
    if (playModeOne()) {
        const int32_t vx = PlayMapViewX(), vy = viewY();
        // scrollSpeed is in 1/256 pixel a second, so the step is rounded to whole pixels: 12800
        // over 16 ms gives 204, and (204 + 128) >> 8 moves the item by 1.
        if (levels().play.currentLevel == kScrollingLevel && vy == 0)
            setWord(p, kY,
                    word(p, kY) + ((jint::div(jint::mul(camera().scrollSpeed, delta), 1000) + 128) >> 8));
        if (word(p, kY) - vy > PlayPictureHeight()) {
            // hide leaves the kind as it was, so the kind is set to free separately; PickupSpawn
            // passes over a slot that still says placed.
            hide(p);
            setWord(p, kKind, kFree);
        } else if (ApproxDistance(word(p, kX) - hx - vx, word(p, kY) - mid - vy) <=
                   gameValues().worldView.mode1PickupReach) {
            setWord(p, kFlightTime, 0);
        }
    } else if (ApproxDistance(word(p, kX) - hx, word(p, kY) - mid) <= kReach) {
        // Starts the flight at time 0; the movement itself begins with the next update.
        setWord(p, kFlightTime, 0);
    }
}

} // namespace

bool PickupTableCreate() {
    LevelData& level = world().level;
    level.pickups = newShortArray(kPickupRecordCount * kPickupWords);
    if (!level.pickups) return false;
    for (int32_t i = 0; i < level.pickups->length(); ++i)
        (*level.pickups)[i] = -1;
    // Cells are at least one pixel in size, which keeps the divisions below from dividing by zero.
    const int32_t w = PlayPictureWidth() > 0 ? PlayPictureWidth() : 1,
                  h = PlayPictureHeight() > 0 ? PlayPictureHeight() : 1;
    // The extra column and row cover the part of the map left over by the division: a map 1000
    // wide with cells of 320 needs 3 + 1 columns.
    level.pickupGrid = GridCreate(PlayMapWidth() / w + 1, PlayMapHeight() / h + 1, w, h);
    level.showerCount = 0;
    levelLoad().pickupSpawnCounter = 0;
    return level.pickupGrid != nullptr;
}

void PickupTableRelease() {
    world().level.pickups = nullptr;
    world().level.pickupGrid = nullptr;
    // With the count at 0, PickupShowerRunning answers false once the table is gone.
    world().level.showerCount = 0;
}

// Takes the first usable record from the start of the table and returns its offset, not its index.
// When none is usable the table is left unchanged.
int32_t PickupSpawn(int32_t kind, int32_t x, int32_t y, int32_t sprite, int32_t anim, int32_t bonus) {
    ShortArray* table = world().level.pickups;
    if (!table || !world().level.pickupGrid) return -1;
    for (int32_t p = 0; p + kPickupWords <= table->length(); p += kPickupWords) {
        // A hidden record that still has the placed kind is not reused, since LevelPickupsRestore
        // looks for exactly that combination.
        if (word(p, kFrame) != -1 || word(p, kKind) == kPlaced) continue;
        // A free slot may still be filed when a caller wrote its frame; never file it twice.
        hide(p);
        setWord(p, kKind, kind);
        setWord(p, kX, x);
        setWord(p, kY, y);
        setWord(p, kAnim, anim);
        setWord(p, kFrame, 0);
        setWord(p, kSprite, sprite);
        setWord(p, kBonus, bonus);
        setWord(p, kFlightTime, -1);
        // Shower items fly for 3000 ms and the others for 1200 ms; PickupFlyStep scales its steps
        // by this.
        setWord(p, kFlightDuration, kind == kFalling ? kLongFlight : kShortFlight);
        setWord(p, kFallSpeed, ZRLib::random(40, 80));
        setWord(p, kFallCarry, 0);
        file(p);
        return p;
    }
    return -1;
}

int32_t LevelPickupSpawn(ByteArray* bytes, int32_t offset, int32_t yOffset) {
    // The size is subtracted from the length instead of added to the offset, so a huge offset
    // cannot overflow the test. The record size is returned here too, so a caller can step on.
    if (!bytes || offset < 0 || offset > bytes->length() - kPickupLevelRecordBytes)
        return kPickupLevelRecordBytes;
    const uint8_t* r = reinterpret_cast<const uint8_t*>(bytes->data()) + offset;
    int32_t v = r[5];
    // Zero asks for a random animation from 0 to 2; none of these matches a case below, so the
    // item is a plain counted one.
    if (v == 0) v = ZRLib::random(0, 3);
    int32_t bonus = kCounted;
    // The last byte picks both the animation and the bonus: 3 gives bonus 1, 4 gives 0, 5 gives 2
    // and 6 gives 3, while 1 and 2 stay plain.
    switch (v) {
    case 3:
        bonus = 1;
        break;
    case 4:
        bonus = 0;
        break;
    case 5:
        bonus = 2;
        break;
    case 6:
        bonus = 3;
        break;
    default:
        break;
    }
    levelLoad().pickupSpawnCounter += 1;
    int32_t sprite = kPlacedSprite;
    // In play mode 1 the item sprite is the last but one of the level's sprites, so its number
    // depends on the length of that array.
    if (playModeOne() && world().level.featureSprites) sprite = world().level.featureSprites->length() - 2;
    PickupSpawn(kPlaced, le::s16(r + 1), jint::add(le::s16(r + 3), yOffset), sprite, v, bonus);
    return kPickupLevelRecordBytes;
}

bool LevelPickupsPresent() {
    ShortArray* table = world().level.pickups;
    if (!table) return false;
    for (int32_t p = 0; p + kPickupWords <= table->length(); p += kPickupWords)
        if (word(p, kKind) == kPlaced) return true;
    return false;
}

void LevelPickupsRestore() {
    ShortArray* table = world().level.pickups;
    if (!table || !world().level.pickupGrid) return;
    for (int32_t p = 0; p + kPickupWords <= table->length(); p += kPickupWords) {
        if (word(p, kKind) != kPlaced || word(p, kFrame) != -1) continue;
        setWord(p, kFrame, 0);
        setWord(p, kFlightTime, -1);
        if (word(p, kGridCell) == -1) file(p);
    }
}

void PickupShowerStart(int32_t n) {
    if (n <= 0 || !world().level.pickups) return;
    // Spreads the items evenly from the left edge: a picture 320 wide with 10 items puts one every
    // 32 pixels.
    const int32_t step = PlayPictureWidth() / n;
    int32_t x = PlayMapViewX();
    const int32_t top = viewY() - PlayMapTileSize();
    int32_t spawned = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Two draws for each item, in separate initialisers so that their order is fixed: the
        // first raises the start by 0 to 31 pixels, the second picks the animation.
        const int32_t r1 = sharedDraw(), r2 = sharedDraw();
        if (PickupSpawn(kFalling, x, top - r1 % 32, kShowerSprite, r2 % 3, kCounted) < 0) break;
        ++spawned;
        x += step;
    }
    cEntity* h = hero();
    heroPlay(kCatchAnim);
    if (h) EntitySetFlag(h, kHeroFlagAnimOnly);
    // Only what was spawned can be caught: a shower waiting for more would hold the hero for good.
    world().level.showerCount = spawned;
    // Items collected before the shower must not count towards it, so the count is remembered
    // here: from a base of 12, ten items are done at 22.
    world().level.showerBase = levels().upgrades.levelPickupCount;
    levels().play.hudHidden = 1;
    if (spawned == 0) showerEnd();
}

bool PickupShowerRunning() {
    return world().level.showerCount > 0;
}

void PickupsUpdate() {
    LevelData& level = world().level;
    cEntity* h = hero();
    if (!level.pickups || !level.pickupGrid || !h) return;
    int32_t n;
    if (playModeOne()) {
        const int32_t vx = PlayMapViewX(), vy = viewY();
        n = GridQueryRect(level.pickupGrid, vx, vy, vx + PlayPictureWidth(), vy + PlayPictureHeight(),
                          level.pickups);
    } else {
        const int32_t hx = pixel(h->x), hy = pixel(h->y);
        // Play mode 0 queries at the single point of the hero, whereas play mode 1 above covers
        // the whole picture.
        n = GridQueryRect(level.pickupGrid, hx, hy, hx, hy, level.pickups);
    }
    const ShortArray& found = *world().grid.gridLinksResult;
    for (int32_t i = 0; i < n; ++i)
        updateOne(found[i], h);
    // Tested after the items have moved, so the item that completes the shower ends it in the same
    // update.
    if (level.showerCount > 0 && levels().upgrades.levelPickupCount - level.showerBase >= level.showerCount)
        showerEnd();
}

void PickupFlyStep(int32_t p) {
    cEntity* h = hero();
    if (!h) return;
    using namespace jint;
    int32_t tx, ty;
    if (playModeOne()) {
        tx = pixel(h->x) + PlayMapViewX();
        ty = pixel(h->y) + viewY();
    } else {
        tx = pixel(h->x);
        // Aims above the hero's y by two thirds of the box height: 32 pixels for a box 48 high.
        ty = pixel(h->y) - (2 * (h->boxBottom - h->boxTop)) / 3;
    }
    const int32_t x = word(p, kX), y = word(p, kY);
    const int32_t dx = tx - x, dy = ty - y;
    const int32_t duration = word(p, kFlightDuration);
    // t runs from 0 to 256 over the flight. A duration of 0 or less gives 256 at once, which puts
    // the item on the target in a single step.
    const int32_t t = duration > 0 ? div(shl(word(p, kFlightTime), 8), duration) : 256;
    const int32_t tt = mul(t, t);
    const int32_t ts = PlayMapTileSize();
    // Each step covers t squared / 65536 of the distance still left, so the item starts slowly and
    // then closes in: at half time t is 128, and an item 100 pixels away moves 25.
    setWord(p, kX, x + div(mul(tt, dx), 65536));
    // The second term lifts the item in an arc: it is zero at t = 0 and t = 256 and reaches one
    // tile size a step at t = 128.
    setWord(p, kY, y + div(sub(mul(tt, dy), mul(mul(4, t), mul(256 - t, ts))), 65536));
    setWord(p, kFlightTime, word(p, kFlightTime) + zrlib().frameDelta);
    // A 1200 ms flight that began at 0 ends on its 75th step with 16 ms frames.
    if (word(p, kFlightTime) < duration) return;
    const int32_t bx = word(p, kX), by = word(p, kY);
    hide(p);
    burst(bx, by);
    // The bonus is still read from the record here, so the slot must not be given to another item
    // before this returns.
    PickupCollect(p);
    setWord(p, kKind, kFree);
}

void PickupCollect(int32_t p) {
    const int32_t bonus = word(p, kBonus);
    PlayState& play = levels().play;
    cEntity* h = hero();
    // Bonus numbers mean different things in the two modes: 2 counts as a plain item in play mode
    // 1 but restores one point of health in play mode 0, where 0 and 1 have no effect.
    if (playModeOne()) {
        switch (bonus) {
        case kCounted:
        case 2:
            countItem();
            break;
        case 0:
            if (play.screenClearStock < kBonusCap) play.screenClearStock += 1;
            break;
        case 1:
            if (play.heroBaseAnim < kBonusCap) play.heroBaseAnim += 1;
            break;
        default:
            break;
        }
        return;
    }
    switch (bonus) {
    case kCounted:
        countItem();
        break;
    case 2:
        // Health stops at startHealth; heroHealthBefore is reset even when nothing was restored.
        if (h && h->health < h->startHealth) h->health += 1;
        play.heroHealthBefore = -1;
        break;
    case 3:
        if (h) h->health = h->startHealth;
        play.heroHealthBefore = -1;
        break;
    default:
        break;
    }
}

int32_t PickupsDraw() {
    LevelData& level = world().level;
    cEntity* h = hero();
    if (!level.pickups || !level.pickupGrid) return 0;
    const int32_t vx = PlayMapViewX(), vy = viewY();
    // Play mode 1 queries at the view's origin, and play mode 0 replaces this point with the
    // hero's, so there it needs a hero to paint anything.
    int32_t qx = vx, qy = vy;
    if (!playModeOne()) {
        if (!h) return 0;
        qx = pixel(h->x);
        qy = pixel(h->y);
    }
    const int32_t n = GridQueryRect(level.pickupGrid, qx, qy, qx, qy, level.pickups);
    const ShortArray& found = *world().grid.gridLinksResult;
    int32_t painted = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = found[i];
        ASprite* s = levelSprite(word(p, kSprite));
        // An item whose sprite lacks the frame is skipped and left out of the returned count.
        if (!animExists(s, word(p, kAnim), word(p, kFrame))) continue;
        SpriteAnimFrameDraw(s, zrlib().currentGraphics, word(p, kAnim), word(p, kFrame), word(p, kX) - vx,
                            word(p, kY) - vy, 0, 0, 0);
        ++painted;
    }
    return painted;
}

} // namespace kelvra
