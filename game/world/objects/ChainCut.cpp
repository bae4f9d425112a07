/*
 * Splits a chain in two and builds chains between linked triggers. ChainCut takes a free record
 * for the far part, copies the old record into it, divides the point list at the cut and turns
 * both parts into pieces that blink and end. The points are not copied: they change owner and keep
 * their coordinates, which holds because both parts are filed in the same grid cell.
 * TriggerChainsCreate goes through the trigger table and creates a chain from each valid link
 * entry to the entry it names.
 */
#include <initializer_list>

#include "game/entities/core/Entity.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/objects/LevelObjectsInternal.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/FixedMath.h"

namespace kelvra {

namespace {

constexpr int32_t kPieceKind = 9;
constexpr int32_t kPiecePeriod = 1400;
constexpr int32_t kTriggerChainKind = 13;
constexpr int32_t kTriggerChainPoints = 12;
constexpr int32_t kChainLinkKindCode = 6;

void heroLetsGo() {
    cEntity* hero = entityTable().heroEntity;
    if (!hero) return;
    hero->onLevelObject = 0;
    hero->heldSegment = -1;
    hero->heldObject = -1;
}

void cutBurst(int32_t x, int32_t y) {
    const int32_t e = EmitterStart(x, y);
    // The burst is only decoration, so without an emitter the cut goes on.
    if (e < 0) return;
    EmitterFieldSet(e, emitter::kState, emitter::kOneBatch);
    EmitterFieldSet(e, emitter::kParticleAnim, 1);
    EmitterFieldSet(e, emitter::kCapacity, 4);
    EmitterFieldSet(e, emitter::kMinPerUpdate, 2);
    EmitterFieldSet(e, emitter::kMaxPerUpdate, 4);
    EmitterFieldSet(e, emitter::kAngle, 64);
    EmitterFieldSet(e, emitter::kAngleSpread, 8);
    EmitterFieldSet(e, emitter::kSpeed, 30);
    EmitterFieldSet(e, emitter::kSpeedSpread, 5);
    EmitterRestart(e);
}

} // namespace

int32_t ChainCut(int32_t object, int32_t point) {
    LevelObjectStatics& s = levelObjectState();
    IntArray& c = pts();
    if (point == -1) {
        const cEntity* hero = entityTable().heroEntity;
        const int32_t h = hero ? hero->heldSegment : -1;
        // The held segment must be the offset of a whole point record inside the point array;
        // otherwise point stays -1 and nothing is cut.
        if (h >= 0 && h < kChainPointCount * kChainPointInts && h % kChainPointInts == 0) {
            object = c[h + cpt::kOwner];
            const int32_t prev = c[h + cpt::kPrev];
            // Cuts one point nearer the chain's start than the hand: holding p5 cuts at p4.
            // Holding p1 cuts at p2 instead, because p0 is the first point and cannot be cut at.
            point = prev == objWord(object, lobj::kFirstPoint) ? c[h + cpt::kNext] : prev;
            setObjWord(object, lobj::kParamA, -1);
        }
    }
    // Comes after the held segment was read, since it resets it. The hero lets go even if the
    // chain then stays whole.
    heroLetsGo();
    if (point < 0) return 0;
    // A cut at the first point would leave no first part; no free record, no second part. The chain
    // stays whole in both cases.
    const int32_t b = c[point + cpt::kPrev];
    if (b == -1) return 0;
    if (s.levelObjectFreeHead < 0) {
        ReportTablesFull("no level object record is free for the cut-off part");
        return 0;
    }

    const int32_t cell = objWord(object, lobj::kGridCell);
    cutBurst(mapPixel(LevelObjectCellOriginX(cell), c[point + cpt::kX]),
             mapPixel(LevelObjectCellOriginY(cell), c[point + cpt::kY]));

    ShortArray& o = objs();
    const int32_t n = s.levelObjectFreeHead;
    // A free record keeps the next free one in its kGridNext word, so the head must move on before
    // the copy below overwrites that word.
    s.levelObjectFreeHead = o[n + lobj::kGridNext];
    --s.levelObjectFreeCount;
    for (int32_t w = 0; w < kLevelObjectWords; ++w)
        o[n + w] = o[object + w];

    // Counts the points before the cut: for a 12-point chain cut at its fifth point k is 4, so the
    // old record keeps 4 points, the new one gets 8 and its kParamB is -4.
    int32_t k = 0;
    for (int32_t p = objWord(object, lobj::kFirstPoint); p != point && p != -1; p = c[p + cpt::kNext])
        ++k;
    setObjWord(n, lobj::kParamB, -k);

    c[b + cpt::kNext] = -1;
    setObjWord(object, lobj::kLastPoint, b);
    setObjWord(object, lobj::kPointCount, k);
    setObjWord(object, lobj::kAttachPoint, -1);
    c[point + cpt::kPrev] = -1;

    setObjWord(n, lobj::kFirstPoint, point);
    setObjWord(n, lobj::kPointCount, objWord(n, lobj::kPointCount) - k);
    setObjWord(n, lobj::kAttachPoint, object);
    // The copied link words still describe the old record's place in the cell list; filing gives
    // the new record its own.
    GridInsert(s.levelObjectGrid, s.levelObjects, n, cell);

    // The cut-off part hangs from its pinned end when it has one: the chain is turned round.
    const int32_t l = objWord(n, lobj::kLastPoint);
    const bool turn = c[l + cpt::kFlags] & cpt::kPinned;
    int32_t q = -1;
    for (int32_t p = point; p != l && p != -1;) {
        // Read first, because relinking changes the links of p.
        const int32_t next = c[p + cpt::kNext];
        c[p + cpt::kOwner] = n;
        if (turn) {
            ChainPointUnlink(p);
            ChainPointLink(p, n, q);
            q = p;
        }
        p = next;
    }
    // The loop stops before the last point, so its owner is set here.
    c[l + cpt::kOwner] = n;

    // Must precede the loop below, which overwrites the kind: 1 marks a piece that was cut again,
    // 2 the first cut of another kind.
    setObjWord(n, lobj::kParamC, objWord(n, lobj::kKind) == kPieceKind ? 1 : 2);
    for (const int32_t part : {object, n}) {
        setObjWord(part, lobj::kKind, kPieceKind);
        setObjWord(part, lobj::kValue, kPiecePeriod);
        setObjWord(part, lobj::kTimer, kPiecePeriod);
        setObjWord(part, lobj::kParamA, 0);
    }
    return n;
}

void TriggerChainsCreate() {
    LevelObjectStatics& s = levelObjectState();
    if (!s.levelTriggers || !s.levelObjects) return;
    const ShortArray& t = *s.levelTriggers;
    const int32_t length = t.length();
    for (int32_t e = 0; e + kTriggerWords <= length; e += kTriggerWords) {
        if (t[e + trig::kKindCode] != kChainLinkKindCode) continue;
        const int32_t linked = t[e + trig::kParameter];
        // The parameter is a word offset, so it must lie inside the table and on an entry
        // boundary. Only the first bad link is reported.
        if (linked < 0 || linked + kTriggerWords > length || linked % kTriggerWords != 0) {
            if (!s.badTriggerReported) {
                s.badTriggerReported = 1;
                DebugPrintf("level objects: trigger %d links to %d, which is no entry; no chain\n", e,
                            linked);
            }
            continue;
        }
        const int32_t x1 = t[e + trig::kX], y1 = t[e + trig::kY];
        const int32_t x2 = t[linked + trig::kX], y2 = t[linked + trig::kY];
        const int32_t d = ApproxDistance(x2 - x1, y2 - y1);
        // Twelve points make 11 segments. For d = 352 the fifth argument is (352 - 22) / 11 / 2 =
        // 15.
        const int32_t o = LevelObjectCreate(kTriggerChainKind, x1, y1, kTriggerChainPoints,
                                            ((d - d / 16) / 11) / 2, 0, 0, 0, 2, 0);
        if (o < 0) continue;
        const int32_t cell = objWord(o, lobj::kGridCell);
        const int32_t last = objWord(o, lobj::kLastPoint);
        // Puts the last point on the linked trigger, in 1/256 pixel relative to the chain's own
        // cell even when that trigger lies in another.
        pts()[last + cpt::kX] = x2 * 256 - LevelObjectCellOriginX(cell) * 256;
        pts()[last + cpt::kY] = y2 * 256 - LevelObjectCellOriginY(cell) * 256;
    }
}

} // namespace kelvra
