// The movers' level records, their resets, the destruction burst and the screen clear.
#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/entities/movers/Movers.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/LevelEvents.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lang/System.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using creature::recordAt;
using creature::recordSet;

namespace {

// Turns level bytes into movers and later puts them back to their start. Each record reader
// returns the number of bytes its record takes, even for a null entity, so reading can go on at
// the next record. What a reset needs later is kept as words in the entity's params, so the resets
// do not return to the level data. The destruction code relies on the same words, whose meaning
// differs between the types.
constexpr int32_t kMoverWords = 12, kTurretWords = 7, kCrateWords = 3;
constexpr int32_t kNoRecordParam = -1;
constexpr int32_t kMoverLayer = 3;
constexpr int32_t kIdle = -1;
constexpr int32_t kTrainSequenceId = 31;
constexpr int32_t kTrainHealth = 100;
constexpr int32_t kType46HealthPerFactor = 10;
constexpr int32_t kTrainSprite = 6, kCraftSprite = 0;
constexpr int32_t kFatalDamage = 9999;
constexpr int32_t kFlagCleared = 7;
constexpr int32_t kPlayMapLayer = 3;

// Rounds to the nearest pixel: 383 gives 1 and 384 gives 2.
int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

ZRLibPlayer* newPlayer(ASprite* sprite, int32_t x, int32_t y) {
    auto* p = newObject<ZRLibPlayer>();
    if (p) p->init(sprite, x, y);
    return p;
}

// Steps 1-5 the movers of types 46, 75-85 and 48 share.
void moverCommon(cEntity* e, ASprite* sprite, int32_t words) {
    // These movers start at zero: 46 and 75-85 are placed by their sequence, and 48 keeps its map
    // place in words 3 and 4.
    e->prevX = e->prevY = e->x = e->y = 0;
    e->sprite = sprite;
    e->player = newPlayer(sprite, 0, 0);
    e->params = newIntArray(words);
    e->recordParam = kNoRecordParam;
    EntityLayerSet(e, kMoverLayer);
}

ASprite* spriteAt(ByteArray* data, int32_t offset) {
    return levelSprite(s8At(data, offset));
}

} // namespace

MoverServices& moverServices() {
    static MoverServices services{.clockMs = java_lang_System::currentTimeMillis};
    return services;
}

MoverStatics& moverStatics() {
    static MoverStatics statics;
    return statics;
}

void MoversReset() {
    // The existing objects are overwritten, so references handed out earlier stay valid. This also
    // clears badTrackReported, which lets MoverStep report a broken track again.
    moverStatics() = MoverStatics{};
    moverServices() = MoverServices{.clockMs = java_lang_System::currentTimeMillis};
}

int32_t Type46RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    if (!e) return 17;
    moverCommon(e, spriteAt(data, offset + 13), kMoverWords);
    const int32_t sequence = EventIdFind(s8At(data, offset + 9));
    // Word 2 is the idle mark, words 5 and 6 the picture offset, word 8 the health a reset gives
    // and word 9 the palette. Word 5 is read unsigned and word 6 signed: a byte of 0xF0 becomes
    // 240 in the first and -16 in the second.
    const int32_t words[kMoverWords] = {sequence,
                                        -1,
                                        kIdle,
                                        EventLastByte(sequence),
                                        -1,
                                        u8At(data, offset + 10),
                                        s8At(data, offset + 11),
                                        s8At(data, offset + 14),
                                        s8At(data, offset + 15),
                                        s8At(data, offset + 16),
                                        le16At(data, offset + 3),
                                        le16At(data, offset + 5)};
    for (int32_t i = 0; i < kMoverWords; ++i)
        recordSet(e, i, words[i]);
    // The starting health follows the creature health factor, so a factor of 3 gives 30;
    // MoverReset takes word 8 instead.
    e->health = e->startHealth = CreatureHealthFactor() * kType46HealthPerFactor;
    e->palette = words[9];
    e->timer = -1;
    e->state = 0;
    return 17;
}

int32_t Type75to85RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    if (!e) return 14;
    // Types 75-85 share one level sprite, so no slot is read from the record. Words 8 to 11 are
    // not filled here, and MoverReset does not read word 8 for these types.
    moverCommon(e, levelSprite(kTrainSprite), kMoverWords);
    const int32_t sequence = EventIdFind(s8At(data, offset + 9));
    recordSet(e, 0, sequence);
    recordSet(e, 1, -1);
    recordSet(e, 2, kIdle);
    recordSet(e, 3, EventLastByte(sequence));
    recordSet(e, 4, s8At(data, offset + 7));
    recordSet(e, 5, s8At(data, offset + 10));
    recordSet(e, 6, s8At(data, offset + 11));
    recordSet(e, 7, s8At(data, offset + 13));
    e->health = e->startHealth = kTrainHealth;
    e->timer = -1;
    e->state = 0;
    return 14;
}

int32_t Type48RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    if (!e) return 12;
    moverCommon(e, spriteAt(data, offset + 9), kTurretWords);
    recordSet(e, 0, EventIdFind(s8At(data, offset + 7)));
    recordSet(e, 1, 0);
    recordSet(e, 2, 0);
    recordSet(e, 3, le16At(data, offset + 3));
    recordSet(e, 4, le16At(data, offset + 5));
    recordSet(e, 5, s8At(data, offset + 10));
    recordSet(e, 6, s8At(data, offset + 11));
    // The reset comes last because it reads words 0 and 6 written above.
    Type48Reset(e);
    return 12;
}

int32_t Type57RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    if (!e) return 12;
    // The record gives map pixels, the entity keeps 256 units to a pixel.
    e->x = e->prevX = le16At(data, offset + 3) * 256;
    e->y = e->prevY = le16At(data, offset + 5) * 256;
    e->sprite = spriteAt(data, offset + 9);
    e->player = newPlayer(e->sprite, px(e->x), px(e->y));
    e->recordParam = kNoRecordParam;
    e->params = newIntArray(kCrateWords);
    // Word 0 is the standing animation, word 1 the breaking one and word 2 the health; Type57Reset
    // and MoverDestroy read them from here.
    recordSet(e, 0, s8At(data, offset + 7));
    recordSet(e, 1, s8At(data, offset + 10));
    recordSet(e, 2, s8At(data, offset + 11));
    EntityLayerSet(e, kMoverLayer);
    Type57Reset(e);
    return 12;
}

int32_t Type47RecordInit(cEntity* e, ByteArray*, int32_t) {
    // The craft takes no bytes from the level, hence the 0; it is set up from the screen size and
    // the statics.
    if (!e) return 0;
    const ScreenStatics& screen = getStaticClass().screen;
    EntityInitFromStatics(e);
    e->sprite = levelSprite(kCraftSprite);
    e->player = newPlayer(e->sprite, screen.viewWidth / 2, screen.viewHeight / 2);
    AnimPlayerSetAnim(e->player, 0, -1);
    e->recordParam = kNoRecordParam;
    EntityLayerSet(e, kMoverLayer);
    Type47Reset(e);
    levels().play.savedHeroBaseAnim = 1;
    return 0;
}

void MoverReset(cEntity* e) {
    if (!e) return;
    e->player = newPlayer(e->sprite, 0, 0);
    const bool train = e->type >= kMoverFirst75 && e->type <= kMoverLast85;
    // Types 75-85 are put on sequence 31, whatever id their record named.
    if (train) recordSet(e, 0, EventIdFind(kTrainSequenceId));
    MoverTrackReset(e);
    if (train) {
        const ScreenStatics& screen = getStaticClass().screen;
        e->health = e->startHealth = kTrainHealth;
        e->eventMode = 0;
        // They wait one full view to the left of and above the picture: with a view of 240 by 320
        // that is x = -61440 and y = -81920. Set after the track reset, this position is the one
        // that stands.
        e->x = -(screen.viewWidth * 256);
        e->y = -(screen.viewHeight * 256);
    } else {
        e->health = e->startHealth = recordAt(e, 8);
    }
    e->state = 0;
    e->requestedState = -1;
}

void Type48Reset(cEntity* e) {
    if (!e) return;
    AnimPlayerSetAnim(e->player, 0, -1);
    e->health = e->startHealth = recordAt(e, 6);
    e->timer = 0;
    e->state = 0;
    e->requestedState = -1;
    // The place on the map is in words 3 and 4, so the position itself goes back to zero.
    e->x = e->y = 0;
    recordSet(e, 1, 0);
    // Without a sequence (-1) there is no last byte to look up, and word 2 keeps its value.
    if (recordAt(e, 0) != -1) recordSet(e, 2, EventLastByte(recordAt(e, 0)));
}

void Type57Reset(cEntity* e) {
    if (!e) return;
    AnimPlayerSetAnim(e->player, recordAt(e, 0), -1);
    e->health = e->startHealth = recordAt(e, 2);
    e->timer = 0;
    e->state = 0;
    e->requestedState = -1;
}

void MovingEntityReset(cEntity* e) {
    if (!e) return;
    if (IsScriptMover(e->type))
        MoverReset(e);
    else if (e->type == kCraftType)
        Type47Reset(e);
    else if (e->type == kTurretType)
        Type48Reset(e);
    else if (e->type == kCrateType)
        Type57Reset(e);
}

void MovingEntitiesReset() {
    const EntityTable& t = entityTable();
    // The hero entity is left out; types that MovingEntityReset does not know stay as they are.
    for (int32_t i = 0; i < t.entityCount; ++i)
        if (cEntity* e = entityAt(i); e && e != t.heroEntity) MovingEntityReset(e);
}

void MoverBurst(int32_t x, int32_t y) {
    struct Settings {
        int32_t anim, spread, min, max;
    };
    constexpr int32_t kGravityOneBatch = emitter::kGravity | emitter::kOneBatch;
    constexpr int32_t kLife = 600;
    // The first emitter throws 8 to 12 particles over a full turn of 256, the second a single one
    // without spread. If no emitter can be started the rest of the burst is dropped.
    for (const Settings& s : {Settings{6, 256, 8, 12}, Settings{11, 0, 1, 1}}) {
        const int32_t o = EmitterStart(x, y);
        if (o < 0) return;
        EmitterFieldSet(o, emitter::kParticleAnim, s.anim);
        EmitterFieldSet(o, emitter::kAngleSpread, s.spread);
        EmitterFieldSet(o, emitter::kState, kGravityOneBatch);
        EmitterFieldSet(o, emitter::kLife, kLife);
        EmitterFieldSet(o, emitter::kMinPerUpdate, s.min);
        EmitterFieldSet(o, emitter::kMaxPerUpdate, s.max);
        // Restarted after all fields are set, so the batch goes out with these settings.
        EmitterRestart(o);
    }
}

void MoverDestroy(cEntity* e) {
    if (!e) return;
    // Meant for type 57, where word 1 is the breaking animation; in a type 46 record that word
    // starts as -1. The position is used as map pixels, without any offset from the record.
    AnimPlayerSetAnim(e->player, recordAt(e, 1), 1);
    e->state = kStateDead;
    MoverBurst(px(e->x), px(e->y));
}

void OnScreenMoversDestroy() {
    const EntityTable& t = entityTable();
    const ScreenStatics& screen = getStaticClass().screen;
    const int32_t vx = TileLayerViewX(kPlayMapLayer), vy = TileLayerOrigin(kPlayMapLayer);
    for (int32_t i = 0; i < t.entityCount; ++i) {
        cEntity* e = entityAt(i);
        if (!e) continue;
        const int32_t type = e->type;
        if (type == kMoverType46 || type == kTurretType || type == kCrateType) {
            // Everything is brought to picture pixels. A type 46 mover is there already and adds
            // its offset; the other two lose the view origin, so a crate at 500 with the view at
            // 420 is tested at 80.
            int32_t sx = px(e->x), sy = px(e->y);
            if (type == kMoverType46) {
                sx += recordAt(e, 5);
                sy += recordAt(e, 6);
            } else if (type == kTurretType) {
                sx += recordAt(e, 3) - vx;
                sy += recordAt(e, 4) - vy;
            } else {
                sx -= vx;
                sy -= vy;
            }
            // The position point decides, not the box: a mover whose edge shows while its point is
            // at 0 or beyond the view is spared.
            const bool onScreen = sx >= 1 && sx <= screen.viewWidth && sy >= 1 && sy <= screen.viewHeight;
            if (onScreen && e->state != kStateDead) {
                if (type == kCrateType)
                    MoverDestroy(e);
                else
                    e->applyDamage(kFatalDamage);
            }
        }
        // Done for each entity in the table, whatever its type and wherever it is.
        e->clearFlag(kFlagCleared);
    }
}

} // namespace kelvra
