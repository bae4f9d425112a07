// kelvra_qvga's cutscene step and overlay. Its keypad pages the dialogue box with fire or 5, pressed or
// held; the left softkey only skips, and skips any sequence.
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/script/DialogueBox.h"
#include "game/levels/script/Sequences.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kKeySkip = 18, kKeyConfirmDigit = 11, kKeyFire = 5;
constexpr int32_t kHoldPagesMs = 800;
constexpr int32_t kConfirmSoftkey = 5, kPauseSoftkey = 8;

bool confirmHeld() {
    return ZRLib::isKeyHeld(kKeyConfirmDigit) || ZRLib::isKeyHeld(kKeyFire);
}
bool confirmPressed() {
    return ZRLib::isKeyPressed(kKeyConfirmDigit) || ZRLib::isKeyPressed(kKeyFire);
}

} // namespace

void CutsceneStepQvga() {
    PlayState& play = levels().play;
    SequenceStatics& s = sequences();
    if (!play.sequenceActive) return;
    if (!confirmHeld() || !s.sequenceSkippable)
        s.confirmHeldMs = 0;
    else
        s.confirmHeldMs += zrlib().frameDelta;
    if (play.cutsceneTextActive && (confirmPressed() || s.confirmHeldMs > kHoldPagesMs)) {
        if (TextBoxPageOn()) {
            SoftkeyState& k = flow().softkeys;
            k.softkeyLeft = kConfirmSoftkey;
            k.softkeyRight = kPauseSoftkey;
        }
    }
    if (ZRLib::isKeyPressed(kKeySkip)) {
        s.sequenceSkip = 1;
        ZRLib::resetKeys();
    }
    CutsceneSequencesTick();
}

void CutsceneDrawQvga() {
    CutsceneOverlayPaint(zrlib().currentGraphics, kBarHeightQvga);
}

} // namespace kelvra
