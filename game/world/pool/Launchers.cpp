/*
 * Keeps the level's launchers and sends out their objects, and also spawns shot patterns and looks
 * up link records. LaunchersRead builds three things that belong together: the word table, a grid
 * for finding launchers near a point, and one player slot per launcher. The update counts each
 * launcher's cycle down and puts a kind 2 record into the effect pool; that record carries the
 * launcher's offset, so the table must outlive it for the arrival test to work. Drawing asks the
 * grid at the middle of the view and draws what it returns.
 */
#include "game/world/pool/Launchers.h"

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/LittleEndian.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using namespace launcher;

namespace {

constexpr int32_t kLauncherGate = 40;
constexpr int32_t kLauncherSprite = 15;
constexpr int32_t kShotSprite = 4;
constexpr int32_t kDurationUnit = 80;
constexpr int32_t kPatternEntryBytes = 5;

// Unchecked, and 16 bits wide: values written back after arithmetic have to fit.
int16_t& word(int32_t offset, int32_t w) {
    return (*effectState().launchers)[offset + w];
}

// Null is normal here: a slot stays empty until its launcher first sends out an object that needs
// a player.
ZRLibPlayer* launcherPlayer(int32_t offset) {
    ObjectArray* players = effectState().launcherPlayers;
    const int32_t slot = offset / kLauncherWords;
    return players && slot < players->length() ? static_cast<ZRLibPlayer*>((*players)[slot]) : nullptr;
}

// The point `reach` tiles from (x, y) in the launcher's direction: up, down, right, left, else none.
void reachPoint(int32_t direction, int32_t d, int32_t& x, int32_t& y) {
    switch (direction) {
    case 0:
        y -= d;
        break;
    case 1:
        y += d;
        break;
    case 2:
        x += d;
        break;
    case 3:
        x -= d;
        break;
    default:
        break;
    }
}

int32_t pixel(int32_t v) {
    return jint::add(v, 128) >> 8;
}

// Runs through the whole table, not just the launchers the grid query found, so those out of view
// keep their rhythm too.
void launcherStep() {
    PoolStatics& p = effectState();
    if (!p.launchers) return;
    const int32_t cx = PlayMapViewX() + PlayPictureWidth() / 2;
    const int32_t cy = TileLayerOrigin(kPlayMapLayer) + PlayPictureHeight() / 2;
    if (p.launcherGrid) p.launcherQueryCount = GridQueryRect(p.launcherGrid, cx, cy, cx, cy, p.launchers);
    const int32_t dt = zrlib().frameDelta;
    ASprite* sprite = levelSprite(kLauncherSprite);
    for (int32_t o = 0; o + kLauncherWords <= p.launchers->length(); o += kLauncherWords) {
        ZRLibPlayer* player = launcherPlayer(o);
        if (player) player->update(dt);
        // The cycle starts as both durations together and later gets the first one added: 800 and
        // 400 mean a first object after 1200 and the next ones 800 apart. Adding instead of
        // setting keeps the remainder, so -8 becomes 792. At most one object leaves per step.
        word(o, kCycle) = static_cast<int16_t>(word(o, kCycle) - dt);
        if (word(o, kCycle) >= 1) continue;
        word(o, kCycle) = static_cast<int16_t>(word(o, kCycle) + word(o, kFirstDuration));
        // The object starts `reach` tiles out and travels back to the launcher's point.
        const int32_t direction = word(o, kDirection);
        const int32_t d = word(o, kReach) * PlayMapTileSize();
        // The spawn value is the speed in whole pixels per second, shifted to 24.8.
        const int32_t s = jint::shl(word(o, kSpawnValue), 8);
        int32_t x = word(o, kX), y = word(o, kY), vx = 0, vy = 0;
        reachPoint(direction, d, x, y);
        switch (direction) {
        // The signs are opposite to those in reachPoint: an object moved up to its start must
        // travel down to come back, and so on.
        case 0:
            vy = s;
            break;
        case 1:
            vy = -s;
            break;
        case 2:
            vx = -s;
            break;
        case 3:
            vx = s;
            break;
        default:
            break;
        }
        const int32_t appearance = word(o, kAppearance);
        // Created at the first spawn and looped from then on. When the allocation fails the object
        // is still sent, and the player is tried again at the next spawn.
        if (!player && (appearance == 0 || appearance == 3) && p.launcherPlayers) {
            player = newObject<ZRLibPlayer>();
            if (player) {
                player->init(sprite, 0, 0);
                AnimPlayerSetAnim(player, appearance == 0 ? 14 : 15, -1);
                (*p.launcherPlayers)[o / kLauncherWords] = player;
            }
        }
        // Passing o lets the record find its launcher and end there. With no free record this
        // object is dropped and the cycle goes on.
        EffectPoolAlloc(sprite, 2, appearance, jint::shl(x, 8), jint::shl(y, 8), vx, vy, 1, 0, o);
    }
}

} // namespace

// The old launchers go first, so a failure leaves none at all. A null entry is a level without
// launchers and succeeds. An incomplete record at the end is cut off by the division.
bool LaunchersRead(ByteArray* entry) {
    PoolStatics& p = effectState();
    LaunchersClear();
    p.launcherTimeAccumulator = p.launcherTick = 0;
    if (!entry) return true;
    const int32_t count = entry->length() / kLauncherRecordBytes;
    p.launchers = newShortArray(count * kLauncherWords);
    p.launcherPlayers = newObjectArray(nullptr, count);
    p.launcherGrid =
        GridCreate(PlayMapWidth() / kFeatureGridCellWidth + 1, PlayMapHeight() / kFeatureGridCellHeight + 1,
                   kFeatureGridCellWidth, kFeatureGridCellHeight);
    if (!p.launchers || !p.launcherPlayers || !p.launcherGrid) {
        LaunchersClear();
        return false;
    }
    const uint8_t* b = reinterpret_cast<const uint8_t*>(entry->data());
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = b + i * kLauncherRecordBytes;
        const int32_t o = i * kLauncherWords;
        word(o, kX) = static_cast<int16_t>(le::s16(r));
        word(o, kY) = static_cast<int16_t>(le::s16(r + 2));
        word(o, kAppearance) = static_cast<int8_t>(r[4]);
        word(o, kSpawnValue) = static_cast<int16_t>(le::s16(r + 5));
        // Durations are stored in units of 80. The two together may be at most 409 units, 32720,
        // for the cycle to fit in 16 bits; 410 units would be 32800.
        word(o, kFirstDuration) = static_cast<int16_t>(static_cast<int16_t>(le::s16(r + 7)) * kDurationUnit);
        word(o, kSecondDuration) = static_cast<int16_t>(static_cast<int16_t>(le::s16(r + 9)) * kDurationUnit);
        word(o, kDirection) = r[11];
        word(o, kReach) = r[12];
        word(o, kCycle) = static_cast<int16_t>(word(o, kFirstDuration) + word(o, kSecondDuration));
        // Comes after the position words, which decide the cell.
        GridInsert(p.launcherGrid, p.launchers, o, GridCellAt(p.launcherGrid, word(o, kX), word(o, kY)));
    }
    return true;
}

void LaunchersUpdate() {
    PoolStatics& p = effectState();
    p.launcherTimeAccumulator = jint::add(p.launcherTimeAccumulator, zrlib().frameDelta);
    // Time beyond the gate is kept. With 33 ms frames the sum goes 33, no step; 66, a step with 26
    // left; 59, a step with 19 left. One call makes at most one step.
    if (p.launcherTimeAccumulator <= kLauncherGate) return;
    p.launcherTick += 1;
    p.launcherTimeAccumulator -= kLauncherGate;
    launcherStep();
}

// The count belongs to the offsets left in the shared gridLinksResult, so they must be read before
// the next grid query.
int32_t LaunchersQueryAt(int32_t x, int32_t y) {
    PoolStatics& p = effectState();
    if (!p.launchers || !p.launcherGrid) return 0;
    p.launcherQueryCount = GridQueryRect(p.launcherGrid, x, y, x, y, p.launchers);
    return p.launcherQueryCount;
}

void LaunchersDraw() {
    PoolStatics& p = effectState();
    if (!p.launchers || !p.launcherGrid) return;
    const int32_t viewX = PlayMapViewX(), viewY = TileLayerOrigin(kPlayMapLayer);
    const int32_t n = LaunchersQueryAt(viewX + PlayPictureWidth() / 2, viewY + PlayPictureHeight() / 2);
    ASprite* sprite = levelSprite(kLauncherSprite);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t o = (*world().grid.gridLinksResult)[i];
        const int32_t x = word(o, kX), y = word(o, kY);
        // The launcher's own picture stands at its point, in the animation two above the object's.
        // The looping player is drawn at the far end, where objects start.
        const int32_t base = word(o, kAppearance) + 2;
        if (animExists(sprite, base))
            SpriteAnimFrameDraw(sprite, zrlib().currentGraphics, base, 0, x - viewX, y - viewY, 0, 0, 0);
        if (ZRLibPlayer* player = launcherPlayer(o)) {
            int32_t px = x, py = y;
            reachPoint(word(o, kDirection), word(o, kReach) * PlayMapTileSize(), px, py);
            player->m_x = px - viewX;
            player->m_y = py - viewY;
            if (animShown(player)) PlayerRender(player);
        }
    }
}

void LaunchersClear() {
    PoolStatics& p = effectState();
    p.launchers = nullptr;
    p.launcherGrid = nullptr;
    p.launcherPlayers = nullptr;
}

void LauncherTimersReset() {
    PoolStatics& p = effectState();
    // Resets the shared gate and tick; the launchers' own cycles run on.
    if (p.launchers) p.launcherTimeAccumulator = p.launcherTick = 0;
}

void EffectSpawnAt(int32_t pattern, int32_t x, int32_t y, int32_t damage) {
    PoolStatics& p = effectState();
    ASprite* sprite = levelSprite(kShotSprite);
    const int32_t patternCount = p.shotPatterns ? p.shotPatterns->length() : 0;
    // A pattern number outside the table still gives one shot: kind 10, straight down, with a
    // fixed damage of 10 instead of the caller's.
    if (pattern < 0 || pattern >= patternCount) {
        EffectPoolAlloc(sprite, 10, 17, x, y, 0, entityConstants().mode1ShotSpeed, 10, 0, 0);
        return;
    }
    auto* entries = static_cast<ByteArray*>((*p.shotPatterns)[pattern]);
    // A pattern that exists but has no entries spawns nothing.
    if (!entries) return;
    const int32_t q = zrlib().angleQuarter;
    int32_t aim = 0;
    // Bytes 0 to 3 of an entry are read here; a damaged pattern's cut entry is left out.
    for (int32_t k = 0; k + 3 < entries->length(); k += kPatternEntryBytes) {
        const ByteArray& e = *entries;
        const int32_t mode = e[k + 3];
        const int32_t kind = (mode == 0 || mode == 2) ? 8 : 9;
        if (mode == 2)
            if (cEntity* hero = entityTable().heroEntity) {
                // The hero's position is relative to the view, the record's a map position.
                const int32_t dx = pixel(hero->x) + PlayMapViewX() - pixel(x);
                const int32_t dy = pixel(hero->y) + TileLayerOrigin(kPlayMapLayer) - pixel(y);
                // VectorAngle's result is rounded from 24.8 to whole angle steps before it is
                // added to the entry's angle.
                aim = jint::add(VectorAngle(dx, dy), 128) >> 8;
            }
        // Read as unsigned, so speeds from 128 to 255 do not turn negative; the angle byte is used
        // as it comes.
        const int32_t s = static_cast<uint8_t>(e[k]);
        const int32_t a = e[k + 1] + aim;
        const int32_t r = EffectPoolAlloc(sprite, kind, e[k + 2], x, y, jint::mul(s, ZRLib::sin(a)),
                                          jint::mul(s, ZRLib::sin(q - a)), damage, 0, 0);
        // A refused shot does not end the pattern; the remaining entries are still tried.
        if (r == -1) continue;
        // The pattern number goes in the low 16 bits and the entry's byte offset in the high ones:
        // pattern 3 and its third entry, at byte 10, give 10 * 65536 + 3 = 655363.
        poolField(r * kPoolRecordInts, poolrec::kAux) = pattern | (k << 16);
        // Kind 9 shows its direction by animation, one for every 16 angle steps: angle 64 picks
        // the fourth after the base.
        if (kind == 9) AnimPlayerSetAnim(poolPlayer(r), e[k + 2] + e[k + 1] / 16, -1);
    }
}

// Returns the record's offset in ints, not its number. The first match wins when an id appears
// twice, and a negative id finds nothing.
int32_t LinkTableFind(int32_t id) {
    IntArray* table = effectState().linkTable;
    if (id < 0 || !table) return -1;
    for (int32_t o = 0; o + kLinkRecordInts <= table->length(); o += kLinkRecordInts)
        if ((*table)[o + 2] == id) return o;
    return -1;
}

} // namespace kelvra
