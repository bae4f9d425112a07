/*
 * Opens, answers and paints the popup on a 320 by 240 screen. Both ways of opening it store the
 * fields through the shared setters first and wrap the body afterwards, since the wrap works on
 * the body just stored. The painter puts icons in the bottom corners before the softkey bar, and
 * hands the softkey state back when it is done.
 */
#include "game/flow/popup/PopupQvga.h"

#include "game/flow/FlowState.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/popup/Popup.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kBodyWidth = 270;
constexpr int32_t kYesText = 6, kNoText = 7;
constexpr int32_t kLeftIconFrame = 61, kRightIconFrame = 62;
constexpr int32_t kScreenRight = 320, kScreenBottom = 240;

} // namespace

void PopupShowQvga(int32_t textId, int32_t selected, int32_t yesNo, int32_t leftSoftkey,
                   int32_t rightSoftkey) {
    PopupQuestionSet(textId, selected, yesNo, leftSoftkey, rightSoftkey);
    PopupBodyWrap(kBodyWidth);
}

void PopupShowSimpleQvga(int32_t textId, int32_t selected, int32_t yesNo) {
    PopupShowQvga(textId, selected, yesNo, kYesText, kNoText);
}

void PopupTextSetQvga(String* text) {
    PopupMessageSet(text);
    PopupBodyWrap(kBodyWidth);
}

void PopupKeysQvga() {
    // In the frame after a resume the selection has just gone back to its default, so that frame's
    // keys are left unread.
    if (PopupResumeReset()) return;
    PopupKeyRules();
}

void SoftkeyBarDrawPopupQvga(javax_microedition_lcdui_Graphics* g) {
    FlowStatics& f = flow();
    SoftkeyState& s = f.softkeys;
    // Copied before the bar is painted and written back after it, so no change made to them while
    // painting outlasts this call.
    const int32_t left = s.softkeyLeft, right = s.softkeyRight;
    const int8_t flag = s.softkeyFlag;
    if (ASprite* icons = f.canvas.layoutElementSprite; icons && g) {
        // The popup leaves the clip on its band; the icons sit in the screen's corners.
        g->setClip(0, 0, kScreenRight, kScreenBottom);
        if (f.popup.popupQuestion && f.popup.popupCancelAllowed)
            SpriteFrameDraw(icons, g, kRightIconFrame, kScreenRight, kScreenBottom, 0, 0, 0);
        SpriteFrameDraw(icons, g, kLeftIconFrame, 0, kScreenBottom, 0, 0, 0);
    }
    SoftkeyBarDraw(g);
    s.softkeyLeft = left;
    s.softkeyRight = right;
    s.softkeyFlag = flag != 0 ? 1 : 0;
}

} // namespace kelvra
