#pragma once
// The interface layouts: the layout pack ("/layouts", one entry per screen) read into one table of 16-bit
// words, the accessors every layout user shares, the painter, the per-frame record updates and the layout
// menu input.
//
// layoutTable, with S screens and W record words: words 0..S-1 the first record of each screen, word S
// the end of the records (R), the records from S + 1 on, then four words (x, y, width, height) per screen
// rectangle from R. A record is known by the position of its word 0 (its type); -1 is none. Links are
// record positions after loading.
//
// Damaged data: the pack is checked whole before anything is built (record types, entries ending inside a
// record, ids and links in 0..127 and at most the largest id, touch slots). A pack that fails is refused
// with one diagnostic naming the screen and the byte offset, the previous layout is dropped and the
// program stops: the menus cannot run without it. Every accessor takes -1 and answers "none".
#include <cstdint>
#include <string>

namespace kelvra {

class ZRLibPlayer;

// Record types.
inline constexpr int32_t kLayoutText = 0, kLayoutSpriteFrame = 1, kLayoutAnim = 2, kLayoutSelection = 3,
                         kLayoutSelector = 4, kLayoutScreenRect = 5, kLayoutProgress = 6, kLayoutItem = 7,
                         kLayoutNumber = 8, kLayoutTouchButton = 9, kLayoutTypeCount = 10;
inline constexpr int32_t kLayoutMaxId = 127;
// Layout screens the code knows by number.
inline constexpr int32_t kScreenBackdrop = 0, kScreenMainList = 1, kScreenTextPages = 2, kScreenLoading = 3,
                         kScreenSoundQuestion = 4, kScreenSound = 5, kScreenOptions = 6, kScreenEnd = 7,
                         kScreenItem44 = 8, kScreenInGame = 9, kScreenDifficulty = 11;
// Selection kinds.
inline constexpr int32_t kSelectionBack = 0, kSelectionChoose = 1, kSelectionLevel = 2, kSelectionToggle = 4;
// Rows of the main-menu list are this many pixels apart; item records are this many words apart.
inline constexpr int32_t kMenuRowPitch = 73;

// ---- Loading and reset ----
// Loads the whole pack. On a damaged or missing pack: false, `why` (when given) holds the diagnostic, the
// layout stays empty and the program is asked to stop.
bool InterfaceLayoutLoad(std::string* why);
void InterfaceLayoutLoad();
// Drops the layout data and the interface sprites so the collector can take them. Safe to run twice.
void LayoutStateReset();
// The interface sprites (background, elements, buttons) when any is missing, and the page strip reset.
void MenuSpritesLoad();
// Both programs' sprite loads: a missing interface sprite stops the program, naming pack and entry; the
// page strip starts again on screen 1 with nothing pending.
void InterfaceSpriteMissing(int32_t entry);
void MenuPageStripReset();

// ---- Type tests ----
bool LayoutKindHasId(int32_t type);
bool LayoutKindIs0378(int32_t type);
bool LayoutKindHasPlayer(int32_t type);

// ---- The table ----
int32_t LayoutScreenCount();
// Word k of record r (no check: r is a record of the loaded table).
int32_t LayoutWord(int32_t r, int32_t k);
void LayoutWordSet(int32_t r, int32_t k, int32_t value);
// The type of record r; -1 for r = -1 or a position outside the records.
int32_t LayoutRecordType(int32_t r);
// [first, end) record positions of the screen; false (both 0) for a screen that is not loaded.
bool LayoutScreenRecords(int32_t screen, int32_t& first, int32_t& end);
// The step from one record to the next.
int32_t LayoutRecordWords(int32_t type);
ZRLibPlayer* LayoutPlayer(int32_t index);

// ---- Queries ----
int32_t LayoutItemOffset(int32_t screen);
int32_t LayoutScreenWidth(int32_t screen);
int32_t LayoutItemField(int32_t r);
int32_t LayoutItemTextId(int32_t r);
int32_t LayoutItemCheck(int32_t r);
int32_t LayoutFirstSelectable(int32_t screen);
int32_t LayoutFindKind1(int32_t item);
int32_t LayoutChainFindKind(int32_t item, int32_t textId);
void LayoutChildScan(int32_t item);
void LayoutScreenRescan(int32_t screen);
// Word 1 of a selection record, its kind; -1 when r is not a selection.
int32_t LayoutRecordSelectionKind(int32_t r);

// ---- Triggers, selectors, focus ----
bool LayoutAction(int32_t code);
void LayoutItemActivate(int32_t r);
void LayoutSelectRange(int32_t screen);
void LayoutFocusUpdate();
void LayoutFirstSet(int32_t text, int32_t field);
// The scrolling texts start again (a selector moved, the loading page's level changed).
void LayoutTextRestart();
// Word 15 of a text element (its scroll) with the part of a pixel still to move forgotten.
void LayoutScrollSet(int32_t r, int32_t offset);

// ---- Page strip ----
void LayoutAnimAdvance();
void LayoutAnimStep();

// ---- Painter ----
void LayoutDraw(int32_t screen, int32_t dx, int32_t dy);

// ---- Per-frame updates ----
void LayoutTextScrollUpdate(int32_t r);
void LayoutPlayerUpdate(int32_t r);
void LayoutProgressUpdate(int32_t r);
void LayoutSequencePlayerUpdate(int32_t r);
// Every record update of the screen in table order (the four above), as the menu runs them each frame.
// The per-frame update of one record (scrolling text, players, progress); other types do nothing.
void LayoutRecordUpdate(int32_t r);
void LayoutScreenUpdate(int32_t screen);

// ---- Menu input ----
void MenuItemSelect(int32_t r);
void MenuItemHighlight(int32_t item, int32_t on);
void TouchMenuInput();

} // namespace kelvra
