#pragma once
// Loads of more than a frame. A load is a numbered kind with a fixed number of steps; TransitionStart
// begins one, LoadStepDriver runs one step a frame, and TransitionEnd, once the last step has run,
// switches to stateAfterLoad. The loading screen (state 4) runs a load under a bar or, for the release
// kinds, under a tip text; the menu's loading page runs one through LoadingScreenContinue.
//
// Every step routine answers whether its step worked. A failed step stops the load where it is:
// loadActive is cleared, loadFailed set, loadDone never set, and one diagnostic names the kind and the
// step. A failed start-up step (kind 0) means an essential pack cannot be read: the program stops with
// a message naming the pack and the entry.
#include <cstdint>
#include <string>

namespace kelvra {

class cGame;

inline constexpr int32_t kLoadKindStartup = 0, kLoadKindLevel = 3, kLoadKindRelease = 4, kLoadKindMode1 = 5,
                         kLoadKindReleaseMode1 = 6, kLoadKindRestart = 7;
// The kind no step list answers to: what leaving the loading screen leaves in nextLoadKind.
inline constexpr int32_t kLoadKindNone = 8;
inline constexpr int32_t kStateLoading = 4;

// Steps of a kind by the kind table; any other kind keeps the count of the last load.
int32_t LoadStepCountOf(int32_t kind, int32_t previousCount);

void TransitionStart(int32_t kind);
// False and nothing done unless a load is active and done; else the switch to stateAfterLoad (in the
// program whose retry popup comes first, TransitionEndQvga).
bool TransitionEnd();
// The switch itself: stateAfterLoad requested, then none, the load over. False unless active and done.
// A stateAfterLoad of the loading state itself starts the level's load (kind 3) towards play instead,
// and the screen stays.
bool TransitionSwitch();
void LoadStepDriver(cGame* game);

// Step 0 of the start-up load, also run again before a restart: entry 0 of the language text pack (pool
// entry 57 and the language code) becomes the text pack. False when it holds no text.
bool LanguageTextPackLoad(int32_t languageIndex);
// What a failing step routine says about what failed (a pack and an entry); the driver's diagnostic and
// the start-up stop carry it.
void LoadFailureDetail(const std::string& detail);
// The message that stops the program when an essential pack or entry cannot be read.
std::string EssentialDataMessage(const std::string& what);

void State4Loading(cGame* game, int32_t message);
void LoadingScreenContinue(int32_t record);
// Registers the loading screen for state 4.
void LoadingScreenRegister();

} // namespace kelvra
