// kelvra_qvga's layout painter: a three-row list window, sprite elements without softkey side effects,
// and list arrows that hide at the ends of the list.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/layout/LayoutElements.h"
#include "game/flow/layout/LayoutQvga.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

constexpr int32_t kBannerFrame = 61, kBackFrame = 62, kBackFrameAlt = 63;
constexpr int32_t kListMain = 1, kListSubtitles = 3;
constexpr int32_t kItemWords = 7, kWindowRows = 3, kWindowWords = kItemWords * kWindowRows;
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
    Graphics* g = zrlib().currentGraphics;
    int32_t first = 0, end = 0;
    if (!g || !LayoutScreenRecords(screen, first, end)) return;
    const FlowStatics& f = flow();
    const LayoutState& l = f.layout;
    const int32_t cx = g->getClipX(), cy = g->getClipY(), cw = g->getClipWidth(), ch = g->getClipHeight();
    for (int32_t r = first; r < end; r += LayoutRecordWords(LayoutWord(r, 0))) {
        switch (LayoutWord(r, 0)) {
        case kLayoutText: {
            const int32_t list = LayoutWord(r, 10);
            if (list == kListMain || list == kListSubtitles) {
                if (LayoutInListWindow(r, list == kListSubtitles, kWindowRows))
                    LayoutTextElementDraw(r, dx, dy + l.menuListShift);
            } else {
                LayoutTextElementDraw(r, dx, dy);
            }
            break;
        }
        case kLayoutSpriteFrame:
            LayoutSpriteElementDrawQvga(r, dx, dy);
            break;
        case kLayoutAnim:
            if (f.machine.currentState != kStateMainMenu) break;
            if (LayoutRecordSelectionKind(l.menuLoadingSelection) == kSelectionLevel && LayoutWord(r, 1) == 0)
                break;
            LayoutPlayerElementDrawQvga(r, dx, dy);
            break;
        case kLayoutSelector:
            LayoutSelectorDraw(r, dx, dy);
            break;
        case kLayoutProgress:
            LayoutProgressDraw(r, dx, dy);
            break;
        case kLayoutItem: {
            const int32_t text = LayoutWord(r, 6);
            const bool listed = LayoutRecordType(text) == kLayoutText && LayoutWord(text, 10) == kListMain;
            if (!listed)
                LayoutItemDraw(r, dx, dy);
            else if (r >= l.menuListFirstItem && r < l.menuListFirstItem + kWindowWords)
                LayoutItemDraw(r, dx, dy + l.menuListShift);
            break;
        }
        case kLayoutNumber:
            LayoutNumberDraw(r, dx, dy);
            break;
        default:
            break;
        }
        g->setClip(cx, cy, cw, ch);
        dropPendingException();
    }
}

} // namespace kelvra
