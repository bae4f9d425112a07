/*
 * Sequences are started and ended here through the shared event state table, and the level events
 * on their tracks are decoded and dispatched. A start writes 0 to the sequence's entry and raises
 * sequenceActive; the end writes -2 and clears it, so each successful start needs a matching end.
 * Track events take their arguments straight from the track's bytes, and one of them runs the same
 * actions as the scripted event table. Several calls into HUD, entity and world code go through a
 * replaceable table of function pointers.
 */
#include "game/levels/script/LevelEvents.h"
#include "game/GameValues.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/movers/Movers.h"
#include "game/entities/standin/HeroZoneStandIn.h"
#include "game/flow/FlowState.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/popup/Popup.h"
#include "game/levels/LevelsState.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/DialogueBox.h"
#include "game/levels/script/LevelEventsQvga.h"
#include "game/levels/script/Sequences.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/features/SceneFade.h"
#include "game/world/features/WorldServicesStandIn.h"
#include "game/world/pickups/Pickups.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kSkipSoftkey = 5;
constexpr int32_t kFadeToBlackAndRestart = 4;
constexpr int32_t kIntroQuestionLevel = 3, kYesText = 6, kNoText = 7;
constexpr int32_t kPopupStyle = 2;
constexpr int32_t kPauseSoftkeyQvga = 8;
constexpr int32_t kHudSlots = 5, kSlotClosing = 2;
constexpr int32_t kEventWords = 6;

// Argument bytes of level events 101..113.
constexpr int32_t kArgCounts[] = {4, 2, 4, 3, 4, 1, 1, 1, 0, 1, 1, 8, 8};
// The first entry of kArgCounts belongs to kFirstCode, so a new code needs its count added in the
// same position and kLastCode raised with it.
constexpr int32_t kFirstCode = 101, kLastCode = 113;

// The track's argument bytes: signed bytes and little-endian signed words; 0 past the end.
int32_t argByte(ByteArray* track, int32_t i) {
    return track && i >= 0 && i < track->length() ? (*track)[i] : 0;
}
// The low byte is masked so that its sign does not spill into the high one: bytes -56 and 0 give
// 200, not -56. The cast to int16_t then restores the sign of the whole word, so -1 and -1 give
// -1.
int32_t argWord(ByteArray* track, int32_t i) {
    return static_cast<int16_t>((argByte(track, i) & 0xFF) | (argByte(track, i + 1) << 8));
}

void softkeys(int32_t left, int32_t right) {
    flow().softkeys.softkeyLeft = left;
    flow().softkeys.softkeyRight = right;
}

// Guards each write to the state table; a missing table counts as having no sequences.
bool sequenceExists(int32_t s) {
    ShortArray* states = levelLoad().events.eventStates;
    return states && s >= 0 && s < states->length();
}

LevelEventServices programServices() {
    return {.hudPinAdd = HudPinAdd,
            .hudPinRemove = HudPinRemove,
            .hudSlotStart = HudSlotStart,
            .entityEffectSpawn = EntityEffectSpawn,
            .entityAssignEvent = EntityAssignEvent,
            .moverTriggerStart = MoverTriggerStart,
            .heroBaseAnimApply = HeroBaseAnimApply,
            .pickupShowerStart = PickupShowerStart};
}

} // namespace

// Built on the first call and handed out by reference, so an assignment through it changes what
// later events call.
LevelEventServices& levelEventServices() {
    static LevelEventServices services = programServices();
    return services;
}

void LevelEventServicesReset() {
    levelEventServices() = programServices();
}

// The tables nest: sequence, then track, then the track's bytes. The byte is read unsigned, so a
// stored -112 comes back as 144 and cannot be mistaken for the -1 of a missing track.
int32_t EventLastByte(int32_t s) {
    ObjectArray* sequencesTracks = levelLoad().events.eventTracks;
    if (!sequencesTracks || s < 0 || s >= sequencesTracks->length()) return -1;
    auto* tracks = static_cast<ObjectArray*>((*sequencesTracks)[s]);
    if (!tracks || tracks->length() < 1) return -1;
    auto* track = static_cast<ByteArray*>((*tracks)[0]);
    // The track ends with the two bytes of its first step's offset, low byte first.
    if (!track || track->length() < 2) return -1;
    return (*track)[track->length() - 2] & 0xFF;
}

void ObjectiveFlagSet(int32_t s) {
    if (gameValues().gameStates.objectiveKeepsRightSoftkey) {
        ObjectiveFlagSetQvga(s);
        return;
    }
    SequenceStatics& q = sequences();
    // The done flag is set before the start is tried, so a second request for this sequence
    // returns here whatever the first one achieved.
    if (levels().play.currentLevel == 1 && s == 11) {
        if (q.level1Sequence11Done) return;
        q.level1Sequence11Done = 1;
    } else if (s < 0) {
        return;
    }
    // The softkeys change only after a real start; an unknown index leaves the current ones in
    // place.
    if (ObjectiveSequenceStart(s)) softkeys(kSkipSoftkey, -1);
}

bool ObjectiveSequenceStart(int32_t s) {
    SequenceStatics& q = sequences();
    // Checked before anything is touched, so a failed start does not stop the hero or freeze the
    // creatures.
    if (!sequenceExists(s)) return false;
    if (cEntity* hero = entityTable().heroEntity) hero->stop();
    CameraSetMode(0, 0, 0, 0);
    (*levelLoad().events.eventStates)[s] = 0;
    q.sequenceSkippable = q.unskippableSequences ? 0 : 1;
    levels().play.sequenceActive = 1;
    FreezeAllCreatures();
    ZRLib::resetKeys();
    return true;
}

void ObjectiveStartById(int32_t id) {
    const int32_t s = EventIdFind(id);
    if (s >= 0) ObjectiveFlagSet(s);
}

// The play flags are cleared even when s names no sequence; only the table write depends on the
// index.
void ObjectiveReached(int32_t s) {
    SequenceStatics& q = sequences();
    levels().play.sequenceActive = 0;
    if (sequenceExists(s)) (*levelLoad().events.eventStates)[s] = -2;
    q.sequenceSkippable = 1;
    q.sequenceSkip = 0;
    dialogueBox().textBoxShown = 0;
    CameraZoneObjectiveReached();
    ObjectiveAnimPlayersSetup();
    ShortArray* ids = levelLoad().events.eventIds;
    const bool idKnown = ids && s >= 0 && s < ids->length();
    // Both the level and the id are compared because levels 2 and 3 share start id 19; only level
    // 3 asks the question when that sequence ends.
    if (levels().play.currentLevel == kIntroQuestionLevel && idKnown &&
        (*ids)[s] == kLevelStartEvents[kIntroQuestionLevel]) {
        flow().transition.transitionStyle = kPopupStyle;
        PopupShow(gameValues().texts.objectiveQuestion, 1, 0, kYesText, kNoText);
        messageTimerPoll(1);
        levels().play.transitionStepPending = 1;
    }
    // kelvra_qvga keeps the keys, and its right softkey keeps the pause icon.
    if (gameValues().levelScreens.qvgaLayout) {
        softkeys(-1, kPauseSoftkeyQvga);
        return;
    }
    softkeys(-1, -1);
    ZRLib::resetKeys();
}

// Code 107 reads entry 6, which is 1. Codes outside the table count as having no arguments.
int32_t LevelEventArgCount(int32_t code) {
    return code >= kFirstCode && code <= kLastCode ? kArgCounts[code - kFirstCode] : 0;
}

// The count is returned even when the tick does not match or the code does nothing, so a caller
// can step over the arguments to the next event. Codes 102, 103 and 106 have counts but no action
// here.
int32_t LevelEventHandle(int32_t code, ByteArray* track, int32_t p, int32_t t, int32_t keyTime,
                         cEntity* entity) {
    const int32_t count = LevelEventArgCount(code);
    if (t != keyTime || code < 100 || code > kLastCode) return count;
    LevelEventServices& services = levelEventServices();
    switch (code) {
    case 101:
        // A track without an entity spawns nothing, as 109 kills nothing.
        if (entity) services.entityEffectSpawn(entity, argWord(track, p), argWord(track, p + 2));
        break;
    case 104:
        TimedLevelEventStart(argByte(track, p), argByte(track, p + 1), argByte(track, p + 2));
        break;
    // The fourth byte decides: negative stops all sounds, otherwise the second byte is passed on
    // as the sound to play.
    case 105:
        if (argByte(track, p + 3) < 0)
            GameSoundStopAllIfEnabled();
        else
            GameSoundPlayGuarded(0, argByte(track, p + 1), 0, 0);
        break;
    case 107: {
        const int32_t fade = argByte(track, p);
        if (fade == kFadeToBlackAndRestart) {
            levels().play.sceneFadeState = kFadeCovering;
            levels().play.sceneFadeAlpha = 0;
            levelLoad().levelStartPending = 1;
        } else {
            SceneFadeSetState(fade);
        }
        break;
    }
    case 108:
        LevelEventEnd(argByte(track, p));
        break;
    case 109:
        if (entity) {
            entity->requestedState = -1;
            entity->timer = 0;
            entity->health = 0;
            EntityRequestState(entity, kStateDead);
        }
        break;
    case 110:
        TriggerKind4Disable(argByte(track, p));
        break;
    case 111:
        services.pickupShowerStart(argByte(track, p));
        break;
    // Two words and four bytes make up the eight argument bytes. There is no table index here, so
    // 0 is passed and action 2 would start the HUD slot with event 0.
    case 112:
        EventActionRun(0, argWord(track, p), argWord(track, p + 2), argByte(track, p + 4),
                       argByte(track, p + 5), argByte(track, p + 6), argByte(track, p + 7));
        break;
    case 113:
        if (entity)
            services.entityAssignEvent(entity, argWord(track, p), argWord(track, p + 2),
                                       argWord(track, p + 4), argWord(track, p + 6));
        break;
    default:
        break;
    }
    return count;
}

void ScriptedEventRun(int32_t i) {
    ShortArray* events = levelLoad().triggers.scriptedEventTable;
    if (!events) return;
    if (i == -1) {
        HudSlotsClose();
        return;
    }
    // i counts words, not events: in a table of 12 words the second event is at 6, and 7 is
    // refused because its six words would run past the end.
    if (i < 0 || i + kEventWords > events->length()) return;
    const ShortArray& e = *events;
    EventActionRun(i, e[i], e[i + 1], e[i + 2], e[i + 3], e[i + 4], e[i + 5]);
}

// The meaning of p1 to p3 depends on the action. For -1, p3 is looked at first and p2 only when p3
// is -1; i matters to action 2 alone.
void EventActionRun(int32_t i, int32_t x, int32_t y, int32_t action, int32_t p1, int32_t p2, int32_t p3) {
    LevelEventServices& services = levelEventServices();
    switch (action) {
    case -1:
        if (p3 != -1)
            WorldAnimFind(p3);
        else if (p2 != -1)
            services.hudPinRemove(p2);
        break;
    case 0:
        services.hudPinAdd(x, y, 0, p1, p2);
        break;
    case 1:
        WorldAnimShow(p3, p2, x, y, false);
        break;
    case 2:
        services.hudSlotStart(i);
        break;
    default:
        break;
    }
}

// Nothing is closed unless all four tables exist. Their lengths are checked separately, since a
// slot may be present in one and beyond the end of another.
void HudSlotsClose() {
    HudTables& h = levelLoad().hud;
    if (!h.hudSlotEntries || !h.hudSlotStates || !h.hudSlotAnims || !h.hudSlotPlayers) return;
    for (int32_t slot = 0; slot < kHudSlots; ++slot) {
        if (slot >= h.hudSlotEntries->length() || (*h.hudSlotEntries)[slot] == -1) continue;
        if (slot < h.hudSlotStates->length()) (*h.hudSlotStates)[slot] = kSlotClosing;
        // The closing animation is the one after the slot's own, so a slot with animation 4 plays
        // 5; a slot without an entry plays 0.
        const int32_t closing = slot < h.hudSlotAnims->length() ? (*h.hudSlotAnims)[slot] + 1 : 0;
        auto* player = slot < h.hudSlotPlayers->length()
                           ? static_cast<ZRLibPlayer*>((*h.hudSlotPlayers)[slot])
                           : nullptr;
        if (player) AnimPlayerSetAnim(player, closing, 1);
    }
}

} // namespace kelvra
