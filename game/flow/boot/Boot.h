#pragma once
// The first two game states. State 1 loads the math tables and makes the image and font slot tables; it
// lasts one frame. State 2 loads the splash pictures, the texts, font 1, the math tables again and the
// saved progress in its first frame, shows three splash screens of 3 seconds each, and after 9 seconds
// hands over to the loading screen with the start-up load, which ends in the title (state 3).
//
// What cannot be read: the math pack, the text pack and the font pack are essential, and the program
// stops with a message naming the pack and the entry; the start-up block of state 2 gets three tries
// first. A missing splash or title picture leaves its place empty with one diagnostic; a missing sound
// pack leaves the game silent (the sound system reports it).
#include <cstdint>
#include <string>

namespace kelvra {

class cGame;
class String;

inline constexpr int32_t kStateStartupLoad = 2;
inline constexpr int32_t kSplashChangeMs = 9000;
inline constexpr int32_t kStartupBlockTries = 3;

void State1Boot(cGame* game, int32_t message);
void State2StartupLoad(cGame* game, int32_t message);
// Opens `pack`, reads entry a as the library's sine table and entry b as its second math table (an
// entry below 0 stores null), closes the pack. False, with `why` naming the pack and the entry, when the
// sine table cannot be read (it stays as it was).
bool MathTablesLoad(String* pack, int32_t a, int32_t b, std::string* why = nullptr);
// Registers states 1 and 2.
void BootRegister();

// State 2 as each program runs it.
// One splash page: its picture centred at (imageX, imageY), its text wrapped to wrapWidth with the font's
// palette `palette` (when it has it), drawn at (textX, textY) by `anchor`.
struct SplashPage {
    int32_t imageX, imageY;
    int32_t text;
    int32_t palette;
    int32_t wrapWidth;
    int32_t textX, textY;
    int32_t anchor;
};
// On white: the logo centred until logoUntil ms of the state, then the first page until firstPageUntil,
// then the second.
struct SplashLayout {
    int32_t logoUntil, firstPageUntil;
    SplashPage first, second;
};
// Font 1's cached palettes, the last millisecond of the splash, the transition end tried first once it
// is over (null: none) and the layout.
struct SplashProgram {
    int32_t font1PaletteMask;
    int32_t lastMs;
    bool (*transitionEnd)();
    SplashLayout (*layout)();
};
// One message of state 2: enter loads the start-up packs; update, once the splash is over, ends the
// transition or hands over to the start-up load towards the title; paint shows the pages; leave drops
// the logo and both splash pictures.
void SplashStateRun(cGame* game, int32_t message, const SplashProgram& program);

} // namespace kelvra
