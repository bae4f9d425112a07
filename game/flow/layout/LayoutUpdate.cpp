// The per-frame steps of the layout records: scrolling texts, players and the load progress.
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/layout/Layout.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kFormattedText = 157;
// Text 157 held down moves three times the program's ticker speed more, held up six times back.
constexpr int32_t kDownExtra = 3, kUpExtra = -6;
constexpr int32_t kScrollHoldMs = 2000;

bool held(int32_t a, int32_t b) {
    return ZRLib::isKeyHeld(a) || ZRLib::isKeyHeld(b);
}

// Steps a selector off hidden entries in the direction of its last step; after a whole cycle without a
// visible entry it is back where it started.
void skipHidden(int32_t text, int32_t selector) {
    ASprite* sprite = flow().canvas.layoutElementSprite;
    const int32_t animation = LayoutWord(selector, 4);
    const int32_t step = flow().layout.layoutSelectorStep;
    if (!sprite || animation < 0 || animation >= sprite->m_animCount || step == 0) return;
    const int32_t n = sprite->getAFrameCount(animation);
    for (int32_t tries = 0; tries < n && LayoutItemTextId(text) == -1; ++tries) {
        int32_t v = LayoutWord(selector, 1) + (step > 0 ? 1 : -1);
        if (v >= n) v = 0;
        if (v < 0) v = n - 1;
        LayoutWordSet(selector, 1, v);
    }
}

} // namespace

void LayoutTextScrollUpdate(int32_t r) {
    if (LayoutRecordType(r) != kLayoutText) return;
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    const int32_t t = LayoutItemTextId(r);
    int32_t speed = LayoutWord(r, 14);
    if (t == kFormattedText) {
        const int32_t base = gameValues().interfaceLayouts.tickerSpeed;
        speed = base;
        if (held(2, 14) || l.touchLowerHalf)
            speed += kDownExtra * base;
        else if (held(1, 8) || l.touchUpperHalf)
            speed += kUpExtra * base;
    } else if (speed != 0 && f.machine.stateTime - f.transition.levelTextScrollStart < kScrollHoldMs) {
        speed = 0;
    }
    // Pixel-milliseconds not yet moved are kept, so slow scrolls move at their speed at any frame time.
    IntArray* remainders = l.layoutScrollRemainders;
    int32_t* remainder = remainders && r < remainders->length() ? &(*remainders)[r] : nullptr;
    const int32_t moved = (remainder ? *remainder : 0) + speed * zrlib().frameDelta;
    LayoutWordSet(r, 15, LayoutWord(r, 15) - moved / 1000);
    if (remainder) *remainder = moved % 1000;

    const int32_t link = LayoutWord(r, 2);
    if (LayoutRecordType(link) == kLayoutSelector) skipHidden(r, link);
}

void LayoutPlayerUpdate(int32_t r) {
    if (ZRLibPlayer* p = LayoutPlayer(LayoutWord(r, 1))) p->update(zrlib().frameDelta);
}

void LayoutProgressUpdate(int32_t r) {
    LayoutPlayerUpdate(r);
    const TransitionState& t = flow().transition;
    flow().layout.loadingPercent = t.loadStepCount > 0 ? 100 * t.loadStep / t.loadStepCount : 0;
}

void LayoutSequencePlayerUpdate(int32_t r) {
    if (ZRLibPlayer* p = LayoutPlayer(LayoutWord(r, 5))) p->update(zrlib().frameDelta);
}

void LayoutRecordUpdate(int32_t r) {
    switch (LayoutWord(r, 0)) {
    case kLayoutText:
        LayoutTextScrollUpdate(r);
        break;
    case kLayoutAnim:
        LayoutPlayerUpdate(r);
        break;
    case kLayoutProgress:
        LayoutProgressUpdate(r);
        break;
    case kLayoutItem:
        LayoutSequencePlayerUpdate(r);
        break;
    default:
        break;
    }
}

void LayoutScreenUpdate(int32_t screen) {
    int32_t first = 0, end = 0;
    LayoutScreenRecords(screen, first, end);
    for (int32_t r = first; r < end; r += LayoutRecordWords(LayoutWord(r, 0)))
        LayoutRecordUpdate(r);
}

} // namespace kelvra
