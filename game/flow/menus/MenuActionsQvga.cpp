// kelvra_qvga's menu actions: its pause options (screen 10) and text page (screen 12) are layout screens
// whose back returns to the pause menu, and its sound and control items change only through their
// toggle, never by a confirm. Everything else is the shared action.
#include "game/ConstantTables.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/menus/MenuScreens.h"

namespace kelvra {

namespace {

constexpr int32_t kScreenPauseOptions = 10, kScreenTextPage = 12;
constexpr int32_t kSoundItemText = 13, kControlItemText = 160;

int32_t focusedText() {
    const int32_t item = flow().layout.menuFocusItem;
    return LayoutRecordType(item) == kLayoutItem ? LayoutItemTextId(LayoutWord(item, 6)) : -1;
}

} // namespace

void MenuActionQvga(int32_t record) {
    const int32_t kind = LayoutRecordSelectionKind(record);
    const int32_t screen = MenuCurrentScreen();
    if (kind == kSelectionBack && (screen == kScreenPauseOptions || screen == kScreenTextPage)) {
        StateRequest(kStatePause);
        LayoutFocusUpdate();
        return;
    }
    if (kind == kSelectionChoose) {
        int32_t& blink = constantTables().menuConfirmBlink;
        const int32_t t = focusedText();
        if (blink <= 0 && (t == kSoundItemText || t == kControlItemText)) {
            blink = -1;
            LayoutFocusUpdate();
            return;
        }
    }
    MenuActionCommon(record);
}

} // namespace kelvra
