#pragma once
// Scripted sequences and cutscenes: the sequence interpreter stepped once per play frame (and repeatedly
// while a skip runs), the ten sequence players, and the cutscene overlay. Game thread only.
//
// A sequence's tracks live in the level's event tables (levelLoad().events): per track a byte array
// holding the type byte, a spare byte, for types 2 and 3 a word naming the target, the step count and
// the steps, then two bytes with the offset of the first step. A step is a key tick K (word), a command
// count (byte) and the commands. A track whose position has reached its length - 2 is finished.
//
// A step's movement command steers its target a share of the remaining way in every tick up to K, so
// the target lands exactly on its key tick; its animation and flag commands act once K is reached, and
// its level events on tick K alone. Everything outside the tables (a short track, a missing target, a
// slot out of range) acts on nothing.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;
class ZRLibPlayer;
class javax_microedition_lcdui_Graphics;

inline constexpr int32_t kSequencePlayerCount = 10;
// Status flag bits shared by entities and sequence players.
inline constexpr int32_t kSequenceFlagFacing = 1 << 0;
inline constexpr int32_t kSequenceFlagHidden = 1 << 23;
inline constexpr int32_t kSequenceFlagFrozen = 1 << 29;

// The sequence flags beside sequenceActive (levels().play) and the dialogue box's flags.
struct SequenceStatics {
    int8_t sequenceSkippable = 0; // the left softkey may skip the running sequence
    int8_t sequenceSkip = 0;      // a skip is under way: the play update steps until the sequence ends
    // Level 1's sequence at index 11 has been started in this load (cleared with the event tables).
    int8_t level1Sequence11Done = 0;
    // Set by triggers for the next sequence: it cannot be skipped. Cleared when a sequence ends.
    int8_t unskippableSequences = 0;
    // How long the confirm key has been held in the dialogue box, in ms (kelvra_qvga's paging).
    int32_t confirmHeldMs = 0;
};
SequenceStatics& sequences();
void SequencesReset();

// What a sequence calls of the level events: the level event operations unless a test installs
// recording ones.
struct SequenceEventOps {
    int32_t (*levelEvent)(int32_t code, ByteArray* track, int32_t p, int32_t t, int32_t keyTime,
                          cEntity* entity) = nullptr;
    void (*objectiveReached)(int32_t s) = nullptr;
};
SequenceEventOps& sequenceEventOps();
// Back to the level event operations.
void SequenceEventOpsReset();

// One frame of the running sequences: dialogue paging, the skip key, then one tick of every sequence
// unless the dialogue box holds them or the scene is fading out without a skip.
void CutsceneStep();
// kelvra_qvga's step: pages on 5 or 11 going down or held over 800 ms; 18 skips whether or not the
// sequence may be skipped and never pages; the last page leaves softkeys 5 and 8.
void CutsceneStepQvga();
// The sequences' tick of a step, after its keys: nothing while the dialogue box holds them or the scene
// fades out without a skip.
void CutsceneSequencesTick();
// One tick of sequence s; ends it (ObjectiveReached) once every track has finished.
void SequenceTracksRun(int32_t s);
// The cutscene bars, the film mark and the dialogue box, while a sequence runs.
void CutsceneDraw(javax_microedition_lcdui_Graphics* g);
// The overlay with bars of barHeight at the top and bottom; kelvra_qvga's bars are 23 pixels high.
void CutsceneOverlayPaint(javax_microedition_lcdui_Graphics* g, int32_t barHeight);
inline constexpr int32_t kBarHeightQvga = 23;
void CutsceneDrawQvga();
// Every sequence idle, every track back at its first step, every player free and reset.
void ObjectiveAnimPlayersSetup();
// Places, animates and paints the registered sequence players.
void EventPlayersDraw();

// The player registered under key, else a new one with feature sprite `sprite`; null when none is free.
ZRLibPlayer* SequencePlayerGet(int32_t key, int32_t sprite);
ZRLibPlayer* SequencePlayerAdd(int32_t key, int32_t sprite);
// The slot of key, -1 none.
int32_t EventPlayerIdFind(int32_t key);
void EventValuePairSet(int32_t slot, int32_t x, int32_t y);
// One share of the way from the slot's position to (x, y): (K - t + 1) ticks are left.
void EventValuesUpdate(int32_t slot, int32_t x, int32_t y, int32_t keyTime, int32_t t);
// Sets (clear 0) or clears the mask bits of the slot's flags; the player's flip follows bit 0.
void EventPlayerShow(int32_t slot, int32_t mask, int32_t clear);
// Releases the slot of key and resets its player.
void EventIdSlotFind(int32_t key);
// Puts the slot's player on the screen and advances its animation unless it is frozen.
void EventPlayerUpdate(int32_t slot);

} // namespace kelvra
