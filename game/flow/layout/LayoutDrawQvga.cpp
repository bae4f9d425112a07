// kelvra_qvga's layout painter: a three-row list window, sprite elements without softkey side effects,
// and list arrows that hide at the ends of the list.
#include "game/flow/FlowState.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/layout/LayoutElements.h"
#include "game/flow/layout/LayoutQvga.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kBannerFrame = 61, kBackFrame = 62, kBackFrameAlt = 63;
constexpr int32_t kWindowRows = 3;
constexpr int32_t kUpArrowAnimation = 22, kDownArrowAnimation = 23;
constexpr int32_t kLastEntryText = 48;
constexpr int32_t kPauseOptionsScreen = 10, kTextPageScreen = 12;

// The first selectable entry of screen 1, found without moving the focus candidate.
int32_t firstListEntry() {
    LayoutState& l = flow().layout;
    const int32_t kept = l.menuListTopItem;
    const int32_t first = LayoutFirstSelectable(kScreenMainList);
    l.menuListTopItem = kept;
    return first;
}

// The selected entry of the main-menu list: the first of its chain whose word 1 is set; -1 when none is.
// A chain holds at most one entry per id, so the walk ends even on a looped chain.
int32_t selectedListEntry(int32_t first) {
    int32_t r = first;
    for (int32_t steps = 0; LayoutRecordType(r) == kLayoutItem && steps <= kLayoutMaxId; ++steps) {
        if (LayoutWord(r, 1) == 1) return r;
        r = LayoutWord(r, 4);
    }
    return -1;
}

} // namespace

void LayoutSpriteElementDrawQvga(int32_t r, int32_t dx, int32_t dy) {
    if (flow().menus.menuPage == -1) return;
    const int32_t frame = LayoutWord(r, 1), s = LayoutPageScreen();
    const bool banner = frame == kBannerFrame, back = frame == kBackFrame || frame == kBackFrameAlt;
    const LayoutState& l = flow().layout;
    const bool optionFocused = l.optionSoundFocused || l.optionControlFocused || l.optionVibrationFocused;
    if ((banner || back) && s == kScreenLoading) return;
    if (banner && (s == kScreenEnd || s == kScreenItem44 || s == kPauseOptionsScreen || s == kTextPageScreen))
        return;
    if (banner && optionFocused && s == kScreenOptions) return;
    if (back && (s == kScreenSoundQuestion || s == kScreenMainList)) return;
    ASprite* sprite = flow().canvas.layoutElementSprite;
    if (sprite && frame >= 0 && frame < sprite->getFrameCount())
        SpriteFrameDraw(sprite, zrlib().currentGraphics, frame, LayoutWord(r, 2) + dx, LayoutWord(r, 3) + dy,
                        0, 0, 0);
}

void LayoutPlayerElementDrawQvga(int32_t r, int32_t dx, int32_t dy) {
    if (ZRLibPlayer* p = LayoutPlayer(LayoutWord(r, 1))) {
        if (p->m_animation == kUpArrowAnimation || p->m_animation == kDownArrowAnimation) {
            const int32_t first = firstListEntry(), selected = selectedListEntry(first);
            if (p->m_animation == kUpArrowAnimation && selected != -1 && selected == first) return;
            if (p->m_animation == kDownArrowAnimation && selected != -1 &&
                LayoutItemTextId(LayoutWord(selected, 6)) == kLastEntryText)
                return;
        }
    }
    LayoutAnimElementDraw(r, dx, dy);
}

void LayoutDrawQvga(int32_t screen, int32_t dx, int32_t dy) {
    LayoutRecordsDraw(screen, dx, dy,
                      {.windowRows = kWindowRows,
                       .spriteElement = LayoutSpriteElementDrawQvga,
                       .animElement = LayoutPlayerElementDrawQvga});
}

} // namespace kelvra
