#pragma once
// The element painters of the layout painter, one per record kind, which kelvra_vga's LayoutDraw and
// kelvra_qvga's LayoutDrawQvga share. Each paints record r offset by (dx, dy) into the current Graphics
// and may leave the clip changed: the screen painter restores it after every record.
#include <cstdint>

namespace kelvra {

// The screen of the page on top of the strip; -1 when no page shows.
int32_t LayoutPageScreen();
void LayoutTextElementDraw(int32_t r, int32_t dx, int32_t dy);
// The record's player, or the blinking continue prompt while a chosen level waits or its load is done.
void LayoutAnimElementDraw(int32_t r, int32_t dx, int32_t dy);
void LayoutSelectorDraw(int32_t r, int32_t dx, int32_t dy);
void LayoutProgressDraw(int32_t r, int32_t dx, int32_t dy);
void LayoutItemDraw(int32_t r, int32_t dx, int32_t dy);
void LayoutNumberDraw(int32_t r, int32_t dx, int32_t dy);
// Whether r is the first (or, for the subtitles, second) text of one of the first `rows` items of the
// main-menu list window.
bool LayoutInListWindow(int32_t r, bool subtitle, int32_t rows);

// What the programs' screen painters differ in: the rows of the main-menu list window and the painters
// of sprite (kind 1) and animation (kind 2) records.
struct LayoutScreenPainters {
    int32_t windowRows;
    void (*spriteElement)(int32_t r, int32_t dx, int32_t dy);
    void (*animElement)(int32_t r, int32_t dx, int32_t dy);
};
// The records of one screen in table order, each by the painter of its kind, the clip restored after each.
void LayoutRecordsDraw(int32_t screen, int32_t dx, int32_t dy, const LayoutScreenPainters& painters);

} // namespace kelvra
