/*
 * Steps scripted sequences, each a set of parallel tracks whose timed commands move and animate
 * the camera, entities and sequence players. In a frame CutsceneStep handles the keys, then
 * CutsceneSequencesTick gives the running sequences one tick; SequenceTracksRun walks the tracks,
 * and trackStep decodes a track's current step and acts on its target. A sequence's entry in
 * eventStates is its next tick, negative when idle, and a track's entry in eventTrackPositions is
 * the byte offset of its current step. ObjectiveAnimPlayersSetup puts these tables into their
 * start state. EventPlayersDraw paints the players the tracks have moved.
 */
#include "game/levels/script/Sequences.h"

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"
#include "game/flow/FlowState.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/script/DialogueBox.h"
#include "game/levels/script/LevelEvents.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/SceneFade.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

using Graphics = javax_microedition_lcdui_Graphics;

constexpr int32_t kKeySkip = 18, kKeyConfirmDigit = 11, kKeyFire = 5;
constexpr int32_t kTrackEvents = 0, kTrackCamera = 1, kTrackEntity = 2, kTrackPlayer = 3;
// A track's type byte, its spare byte, then for entity and player tracks the word naming the target.
constexpr int32_t kTrackTargetWord = 2;
// A step: key tick (word), command count (byte), commands.
constexpr int32_t kStepHeader = 3;
constexpr int32_t kBarHeight = 16;
constexpr int32_t kFilmMarkSprite = 23, kFilmMarkAnim = 1;
// Play mode 1 keeps the film mark this far from the end of its sprite table.
constexpr int32_t kMode1FilmMarkFromEnd = 6;
constexpr int32_t kPairInts = 2;

// Rounds a coordinate in 1/256 pixel to the nearest whole pixel: 384, one and a half pixels, gives
// 2, and 383 gives 1.
int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}

// Bounded reads of a track: the tables come from level data, so a read outside the track gives 0.
struct Track {
    ByteArray* bytes;
    int32_t s8(int32_t p) const { return bytes && p >= 0 && p < bytes->length() ? (*bytes)[p] : 0; }
    int32_t u8(int32_t p) const { return s8(p) & 0xFF; }
    int32_t le16(int32_t p) const { return static_cast<int16_t>(u8(p) | u8(p + 1) << 8); }
    int32_t le32(int32_t p) const {
        return static_cast<int32_t>(static_cast<uint32_t>(u8(p)) | static_cast<uint32_t>(u8(p + 1)) << 8 |
                                    static_cast<uint32_t>(u8(p + 2)) << 16 |
                                    static_cast<uint32_t>(u8(p + 3)) << 24);
    }
    // Where the steps end: the two trailing bytes hold the first step's offset.
    int32_t end() const { return bytes ? bytes->length() - 2 : 0; }
    int32_t firstStep() const { return u8(end()); }
};

template <class A> A* objectAt(ObjectArray* a, int32_t i) {
    return a && i >= 0 && i < a->length() ? static_cast<A*>((*a)[i]) : nullptr;
}
int32_t* intAt(IntArray* a, int32_t i) {
    return a && i >= 0 && i < a->length() ? &(*a)[i] : nullptr;
}

ZRLibPlayer* playerAt(int32_t slot) {
    return objectAt<ZRLibPlayer>(levelLoad().events.eventPlayers, slot);
}
// Slot 3 owns ints 6 and 7; both have to lie inside the table, or there is no pair.
int32_t* pairAt(int32_t slot) {
    IntArray* pairs = levelLoad().events.eventValuePairs;
    return slot >= 0 && pairs && kPairInts * slot + 1 < pairs->length() ? &(*pairs)[kPairInts * slot]
                                                                        : nullptr;
}

// The player of slot, made when the slot has none yet.
ZRLibPlayer* playerMade(int32_t slot) {
    ObjectArray* players = levelLoad().events.eventPlayers;
    if (!players || slot < 0 || slot >= players->length()) return nullptr;
    if (!(*players)[slot]) {
        ZRLibPlayer* player = newObject<ZRLibPlayer>();
        if (!player) return nullptr;
        (*levelLoad().events.eventPlayers)[slot] = player;
    }
    return static_cast<ZRLibPlayer*>((*levelLoad().events.eventPlayers)[slot]);
}

void playerReset(ZRLibPlayer* player) {
    player->m_x = player->m_y = 0;
    player->m_animation = -1;
    player->m_aframe = 0;
    player->m_sprite = nullptr;
    player->m_flipFlags = 0;
    player->m_time = 0;
    player->m_loops = 1;
    player->m_finished = 1;
}

// What a track's commands act on this tick.
struct Target {
    int32_t type = kTrackEvents;
    cEntity* entity = nullptr;
    int32_t slot = -1; // player tracks: -1 when every slot was taken
};

// A player track registers its player under the track's index j when none is registered yet. The
// index carries no sequence number, so player tracks with the same index in two running sequences
// share one player. With all ten slots taken the slot stays -1 and the track's commands act on
// nothing, while its steps still pass.
Target targetOf(const Track& track, int32_t j) {
    Target target;
    target.type = track.s8(0);
    if (target.type == kTrackEntity) {
        target.entity = EntityFindByRecordId(track.le16(kTrackTargetWord));
    } else if (target.type == kTrackPlayer) {
        SequencePlayerGet(j, track.le16(kTrackTargetWord));
        target.slot = EventPlayerIdFind(j);
    }
    return target;
}

void animate(const Target& target, int32_t anim) {
    if (target.type == kTrackEntity && target.entity && target.entity->player)
        AnimPlayerSetAnim(target.entity->player, anim, -1);
    else if (target.type == kTrackPlayer)
        if (ZRLibPlayer* player = target.slot >= 0 ? playerAt(target.slot) : nullptr)
            AnimPlayerSetAnim(player, anim, -1);
}

void flag(const Target& target, int32_t mask, bool clear) {
    if (target.type == kTrackEntity && target.entity) {
        if (clear)
            target.entity->clearFlags2(mask);
        else
            target.entity->setFlags2(mask);
    } else if (target.type == kTrackPlayer && target.slot >= 0) {
        EventPlayerShow(target.slot, mask, clear ? 1 : 0);
    }
}

// One share of the way to (tx, ty), d ticks being left.
void steer(const Target& target, int32_t tx, int32_t ty, int32_t keyTime, int32_t t) {
    // trackStep steers only while t is at most keyTime, so d is at least 1 and the division is
    // defined. The shares are whole pixels, and the last tick takes all that is left: an entity 10
    // pixels away with key tick 3 moves 2, 2, 3 and 3.
    const int32_t d = keyTime - t + 1;
    switch (target.type) {
    case kTrackCamera: {
        CameraState& c = camera();
        c.cameraTargetX += ((tx - pixel(c.cameraX)) / d) << 8;
        c.cameraTargetY += ((ty - pixel(c.cameraY)) / d) << 8;
        CameraClamp();
        break;
    }
    case kTrackEntity:
        if (cEntity* e = target.entity) {
            e->x += ((tx - pixel(e->x)) / d) << 8;
            e->y += ((ty - pixel(e->y)) / d) << 8;
            // With the previous position equal to the new one, the scripted move does not count as
            // movement: for the hero, TriggersFindTouched gets no path to sweep from it.
            e->prevX = e->x;
            e->prevY = e->y;
        }
        break;
    case kTrackPlayer:
        if (target.slot >= 0) EventValuesUpdate(target.slot, tx, ty, keyTime, t);
        break;
    default:
        break;
    }
}

// Runs the step at the track's position in tick t and moves past it once its key tick is reached.
void trackStep(const Track& track, int32_t j, int32_t& position, int32_t t) {
    const Target target = targetOf(track, j);
    const int32_t keyTime = track.le16(position);
    const int32_t count = track.s8(position + 2);
    const int32_t screenW = flow().canvas.screenWidth, screenH = flow().canvas.screenHeight;
    int32_t p = position + kStepHeader;
    bool moves = false;
    int32_t tx = 0, ty = 0;
    // Operands carry no length, so each case moves p past its own even when the command does not
    // act in this tick; otherwise the next operand byte would be taken for a command code.
    for (int32_t k = 0; k < count; ++k) {
        const int32_t code = track.s8(p++);
        switch (code) {
        case 11:
        case 12:
        case 21:
        case 31:
        case 41: {
            int32_t x = track.le16(p), y = track.le16(p + 2);
            p += 4;
            // A track runs at most one step per tick, so of two steps with key tick 5 the second
            // runs in tick 6. It is late then: its movement is dropped here, while its animation
            // and flag commands still act.
            if (t > keyTime) break;
            // Code 12 names the point to centre on: x 200 on a screen 240 wide puts the left edge
            // at 80.
            if (code == 12) {
                x -= screenW / 2;
                y -= screenH / 2;
            }
            // A movement with key tick 0 sets the player's position outright in the first tick.
            // Without it a new player would start from the pair its slot already holds, which
            // SequencePlayerAdd leaves in place.
            if (target.type == kTrackPlayer && target.slot >= 0 && keyTime == 0 && t == 0)
                EventValuePairSet(target.slot, x, y);
            if (code == 11 || code == 12) {
                // The screen stays inside the map; a map narrower than the screen keeps it at 0.
                const int32_t maxX = PlayMapWidth() - screenW, maxY = PlayMapHeight() - screenH;
                x = x > maxX ? maxX : x;
                y = y > maxY ? maxY : y;
                x = x < 0 ? 0 : x;
                y = y < 0 ? 0 : y;
            }
            tx = x;
            ty = y;
            moves = true;
            break;
        }
        case 22:
        case 32:
        case 42: {
            const int32_t anim = track.u8(p);
            p += 1;
            if (t >= keyTime) animate(target, anim);
            break;
        }
        case 23:
        case 43:
        case 24:
        case 44: {
            const int32_t mask = track.le32(p);
            p += 4;
            if (t >= keyTime) flag(target, mask, code == 24 || code == 44);
            break;
        }
        // Codes 34 to 39 have no effect here, but their operands are stepped over: 4, 6 and 8
        // bytes for 34 to 36, and 2, 4 and 6 for 37 to 39.
        case 34:
        case 35:
        case 36:
            p += 4 + 2 * (code - 34);
            break;
        case 37:
        case 38:
        case 39:
            p += 2 + 2 * (code - 37);
            break;
        default:
            // The event handler is called in every tick in which the step is current, gets t and
            // keyTime to tell them apart, and answers the length of its operands. An unlisted code
            // below 100 is taken to have none.
            if (code >= 100) {
                cEntity* entity = target.type == kTrackEntity ? target.entity : nullptr;
                p += sequenceEventOps().levelEvent(code, track.bytes, p, t, keyTime, entity);
            }
            break;
        }
    }
    if (keyTime <= t) position = p;
    // A player is given back in the tick that completes its track's last step, so from then on
    // EventPlayersDraw skips its slot.
    if (position >= track.end() && target.type == kTrackPlayer) EventIdSlotFind(j);
    if (moves) steer(target, tx, ty, keyTime, t);
}

void clearPointer() {
    PointerReleaseConsume();
    PointerState& p = flow().pointer;
    p.pointerDragX = kPointerNone;
    p.pointerDragY = kPointerNone;
}

ASprite* filmMarkSprite() {
    if (world().map.playMode == 1) {
        ObjectArray* sprites = world().level.featureSprites;
        return sprites ? levelSprite(sprites->length() - kMode1FilmMarkFromEnd) : nullptr;
    }
    return levelSprite(kFilmMarkSprite);
}

} // namespace

SequenceStatics& sequences() {
    static SequenceStatics statics;
    return statics;
}

void SequencesReset() {
    sequences() = SequenceStatics{};
}

SequenceEventOps& sequenceEventOps() {
    static SequenceEventOps ops{.levelEvent = LevelEventHandle, .objectiveReached = ObjectiveReached};
    return ops;
}

void SequenceEventOpsReset() {
    sequenceEventOps() =
        SequenceEventOps{.levelEvent = LevelEventHandle, .objectiveReached = ObjectiveReached};
}

// Confirming comes before the tick, so when it clears cutsceneTextActive the sequences move on in
// the same frame. The skip key does two things: with the dialogue box open it confirms, and where
// the sequence may be skipped it also starts the skip. The skip flag is only set here;
// ObjectiveAnimPlayersSetup clears it.
void CutsceneStep() {
    if (gameValues().levelScreens.qvgaLayout) {
        CutsceneStepQvga();
        return;
    }
    PlayState& play = levels().play;
    SequenceStatics& s = sequences();
    if (!play.sequenceActive) return;
    if (play.cutsceneTextActive && (ZRLib::isKeyPressed(kKeySkip) || ZRLib::isKeyPressed(kKeyConfirmDigit) ||
                                    ZRLib::isKeyPressed(kKeyFire)))
        TextBoxConfirm();
    if (ZRLib::isKeyPressed(kKeySkip) && s.sequenceSkippable) {
        s.sequenceSkip = 1;
        clearPointer();
    }
    CutsceneSequencesTick();
}

// An open dialogue box holds the tick even during a skip, while the covering fade holds it only
// without one.
void CutsceneSequencesTick() {
    const PlayState& play = levels().play;
    if (play.cutsceneTextActive) return;
    if (play.sceneFadeState == kFadeCovering && !sequences().sequenceSkip) return;
    for (int32_t i = 0; levelLoad().events.eventStates && i < levelLoad().events.eventStates->length(); ++i)
        SequenceTracksRun(i);
}

void SequenceTracksRun(int32_t s) {
    EventTables& e = levelLoad().events;
    if (!e.eventStates || s < 0 || s >= e.eventStates->length()) return;
    const int32_t t = (*e.eventStates)[s];
    // The next tick is stored before the tracks run, so a change made to the state by a level
    // event or by objectiveReached is not overwritten afterwards.
    if (t < 0) return;
    (*e.eventStates)[s] = static_cast<int16_t>(t + 1);
    bool allFinished = true;
    const int32_t tracks =
        objectAt<ObjectArray>(e.eventTracks, s) ? objectAt<ObjectArray>(e.eventTracks, s)->length() : 0;
    for (int32_t j = 0; j < tracks; ++j) {
        // Re-read every pass: a level event may allocate, and a finished sequence resets the tables.
        const Track track{objectAt<ByteArray>(objectAt<ObjectArray>(e.eventTracks, s), j)};
        int32_t* position = intAt(objectAt<IntArray>(e.eventTrackPositions, s), j);
        // A missing or finished track does not hold the sequence open. A sequence whose tracks are
        // all like that, or that has none, ends in this tick.
        if (!track.bytes || !position || *position >= track.end()) continue;
        // trackStep advances a copy, and the table entry is looked up again for the write, because
        // a level event in the step may have replaced the array behind position.
        int32_t p = *position;
        trackStep(track, j, p, t);
        if (int32_t* again = intAt(objectAt<IntArray>(e.eventTrackPositions, s), j)) *again = p;
        if (p < track.end()) allFinished = false;
    }
    if (!allFinished) return;
    // Cleared before the callback, so that a value set while objectiveReached runs survives for
    // the next sequence.
    sequences().unskippableSequences = 0;
    sequenceEventOps().objectiveReached(s);
}

void CutsceneDraw(Graphics* g) {
    CutsceneOverlayPaint(g, gameValues().levelScreens.qvgaLayout ? kBarHeightQvga : kBarHeight);
}

void CutsceneOverlayPaint(Graphics* g, int32_t barHeight) {
    if (!levels().play.sequenceActive) return;
    const int32_t sw = flow().canvas.screenWidth, sh = flow().canvas.screenHeight;
    if (g) {
        g->setColor(0);
        g->fillRect(0, 0, sw, barHeight);
        g->fillRect(0, sh - barHeight, sw, barHeight);
    }
    ASprite* mark = filmMarkSprite();
    if (animExists(mark, kFilmMarkAnim)) SpriteAnimFrameDraw(mark, g, kFilmMarkAnim, 0, 0, 0, 0, 0, 0);
    const DialogueBoxStatics& d = dialogueBox();
    if (d.textBoxShown) CutsceneTextDraw(g, d.textBoxTextId, d.textBoxSpeaker, d.textBoxSide);
}

void ObjectiveAnimPlayersSetup() {
    EventTables& e = levelLoad().events;
    PlayState& play = levels().play;
    play.cutsceneTextActive = 0;
    play.sequenceActive = 0;
    // No sequence is left to run, so a skip under way is over too: the play update steps the sequences
    // until the skip flag clears, which would never happen once nothing runs.
    sequences().sequenceSkip = 0;
    for (int32_t i = 0; e.eventStates && i < e.eventStates->length(); ++i)
        (*e.eventStates)[i] = -1;
    for (int32_t slot = 0; slot < kSequencePlayerCount; ++slot) {
        if (ZRLibPlayer* player = playerMade(slot)) playerReset(player);
        if (int32_t* id = intAt(e.eventPlayerIds, slot)) *id = -1;
        if (int32_t* flags = intAt(e.eventPlayerFlags, slot)) *flags = 0;
    }
    // SequenceTracksRun never rewinds a position; a sequence started again with its old positions
    // would find every track finished and end at once.
    for (int32_t i = 0; e.eventTracks && i < e.eventTracks->length(); ++i) {
        ObjectArray* tracks = objectAt<ObjectArray>(e.eventTracks, i);
        IntArray* positions = objectAt<IntArray>(e.eventTrackPositions, i);
        for (int32_t j = 0; tracks && j < tracks->length(); ++j)
            if (int32_t* position = intAt(positions, j))
                *position = Track{objectAt<ByteArray>(tracks, j)}.firstStep();
    }
}

// A hidden player is still placed and animated, so its animation has moved on by the time it is
// shown again; a frozen one is painted but stands still.
void EventPlayersDraw() {
    EventTables& e = levelLoad().events;
    if (!e.eventPlayers) return;
    for (int32_t slot = 0; slot < kSequencePlayerCount; ++slot) {
        const int32_t* id = intAt(e.eventPlayerIds, slot);
        if (!id || *id == -1) continue;
        EventPlayerUpdate(slot);
        const int32_t* flags = intAt(e.eventPlayerFlags, slot);
        ZRLibPlayer* player = playerAt(slot);
        if (player && !(flags && (*flags & kSequenceFlagHidden)) && animShown(player)) PlayerRender(player);
    }
}

// The sprite counts only for a new player; a key already registered keeps the sprite it has.
ZRLibPlayer* SequencePlayerGet(int32_t key, int32_t sprite) {
    const int32_t slot = EventPlayerIdFind(key);
    return slot >= 0 ? playerAt(slot) : SequencePlayerAdd(key, sprite);
}

// Free slots are those with id -1, found by the same search as a key, so -1 cannot serve as a key.
// The id is written only once a player exists, so a failed allocation leaves the slot free.
ZRLibPlayer* SequencePlayerAdd(int32_t key, int32_t sprite) {
    const int32_t slot = EventPlayerIdFind(-1);
    if (slot < 0) return nullptr;
    ZRLibPlayer* player = playerMade(slot);
    if (!player) return nullptr;
    EventTables& e = levelLoad().events;
    (*e.eventPlayerIds)[slot] = key;
    player->m_sprite = levelSprite(sprite);
    player->m_animation = -1;
    player->m_aframe = 0;
    player->m_loops = -2;
    player->m_finished = 0;
    if (int32_t* flags = intAt(e.eventPlayerFlags, slot)) *flags = 0;
    return player;
}

int32_t EventPlayerIdFind(int32_t key) {
    IntArray* ids = levelLoad().events.eventPlayerIds;
    for (int32_t slot = 0; ids && slot < kSequencePlayerCount && slot < ids->length(); ++slot)
        if ((*ids)[slot] == key) return slot;
    return -1;
}

void EventValuePairSet(int32_t slot, int32_t x, int32_t y) {
    if (int32_t* pair = pairAt(slot)) {
        pair[0] = x;
        pair[1] = y;
    }
}

void EventValuesUpdate(int32_t slot, int32_t x, int32_t y, int32_t keyTime, int32_t t) {
    int32_t* pair = pairAt(slot);
    if (!pair) return;
    // Past the key tick the player takes the rest of the way at once.
    const int32_t d = keyTime - t + 1 > 0 ? keyTime - t + 1 : 1;
    pair[0] += (x - pair[0]) / d;
    pair[1] += (y - pair[1]) / d;
}

void EventPlayerShow(int32_t slot, int32_t mask, int32_t clear) {
    int32_t* flags = intAt(levelLoad().events.eventPlayerFlags, slot);
    if (!flags) return;
    *flags = clear == 0 ? (*flags | mask) : (*flags & ~mask);
    if (ZRLibPlayer* player = playerAt(slot)) player->m_flipFlags = *flags & kSequenceFlagFacing;
}

void EventIdSlotFind(int32_t key) {
    const int32_t slot = EventPlayerIdFind(key);
    if (slot < 0) return;
    EventTables& e = levelLoad().events;
    (*e.eventPlayerIds)[slot] = -1;
    if (int32_t* flags = intAt(e.eventPlayerFlags, slot)) *flags = 0;
    if (ZRLibPlayer* player = playerAt(slot)) playerReset(player);
}

// Turns the pair from map to screen coordinates: a pair x of 500 with the view at 420 puts the
// player at 80. Without a pair the player is neither placed nor animated.
void EventPlayerUpdate(int32_t slot) {
    ZRLibPlayer* player = playerAt(slot);
    const int32_t* pair = pairAt(slot);
    if (!player || !pair) return;
    player->m_x = pair[0] - PlayMapViewX();
    player->m_y = pair[1] - TileLayerOrigin(kPlayMapLayer);
    const int32_t* flags = intAt(levelLoad().events.eventPlayerFlags, slot);
    if (!(flags && (*flags & kSequenceFlagFrozen)) && animShown(player)) player->update(zrlib().frameDelta);
}

} // namespace kelvra
