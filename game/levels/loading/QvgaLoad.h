#pragma once
// What kelvra_qvga's level loads do in place of steps of the kelvra_vga tables: the sound entries read
// raw into the game sound data a few at a time, the level sprite slots whose module images are cached
// while they load (and their raw data released), and the fixed steps of the play-mode-1 load. The step
// tables of LevelLoadSteps.cpp and Mode1LoadSteps.cpp call these where GameValues::levelLoading says so.
// Game thread only.
#include <cstdint>

namespace kelvra {

class ASprite;
class String;

// ---- Sound entries (SoundEntryPreload.cpp) ----
// Entry `entry` of pack `packName` into the game sound data (made with 40 slots on first use); nothing
// for entry < 0 or past the table.
void PackEntryPreloadQvga(String* packName, int32_t entry);
// Load kind 3, step 4: sound entries 4, 6, 7, 13, 20 and 23, then the level's levelSoundEntry (none for
// -1). Like every preload list it stops at the first pending throwable: an Exception is dropped and the
// step goes on, anything else stays pending. gameDelay is 500 unless a non-Exception stopped the list.
void PackEntriesPreloadQvga();
// The play-mode-1 load's step 0 after the stop: sound entries 6, 7, 20, 23 and 24.
void Mode1SoundEntriesPreloadQvga();
// The last step of both release kinds: sound entries 6 and 25.
void MenuSoundEntriesPreloadQvga();
// The current sound stopped, no current sound, and the game sound data dropped.
void GameSoundStopCurrentQvga();

// ---- Sprite slots (QvgaSpriteSlots.cpp) ----
// Feature sprite slot n from entry `entry` of the open feature sprite pack, stored before its palettes
// and caches are worked on; the step has checked the level mask and the entry. An empty entry leaves
// the slot null and skips the work; an exception stops it and stays pending.
void LevelSpriteSlotLoadQvga(int32_t n, int32_t entry);

// The sprite's raw data released as the sprite loader releases it, without the collection kelvra_vga
// runs after it.
void SpriteRawReleaseQvga(ASprite* sprite);

// ---- Play mode 1 (QvgaMode1LoadSteps.cpp) ----
// Fixed step `step` (0..28) of load kind 5; false (with the detail) when it failed. Step 1 sets the
// play-mode-1 flag (the popup and the touch layer read it) and runs Mode1LevelSpritesLoad, which reads
// GameValues::levelLoading for its differences.
bool Mode1FixedStepQvga(int32_t step);

} // namespace kelvra
