/*
 * Holds the single instance of the game flow's statics, names its reference fields to the
 * collector and puts it back to start values. flow() makes the instance on first use.
 * installGameFlow registers a callback that adds the addresses of the fields, not of the objects
 * in them, so an object stored later is found through its field. The reset assigns new values in
 * place, which keeps those addresses valid.
 */
#include "game/flow/FlowState.h"

#include "classlib/vm/StaticClass.h"
#include "runtime/platform/Variant.h"

namespace kelvra {

namespace {

void addFlowRoots(StaticRootTable& table) {
    FlowStatics& f = flow();
    table.add(&f.canvas.gameInstance);
    table.add(&f.canvas.midletGame);
    table.add(&f.canvas.offscreenImage);
    table.add(&f.canvas.offscreenGraphics);
    table.add(&f.canvas.fontSlots);
    table.add(&f.canvas.buttonSprite);
    table.add(&f.canvas.imageSlots);
    table.add(&f.canvas.layoutBackgroundSprite);
    table.add(&f.canvas.layoutElementSprite);
    table.add(&f.menus.menuPageScreens);
    table.add(&f.menus.menuListSelections);
    TouchTables& t = f.touch;
    // Goes over pointers to the fields, so the address of each field is registered rather than the
    // array it holds at that moment.
    for (IntArray** field : {&t.touchRectsScreen1, &t.touchRectsScreen2, &t.touchRectsSoftkeys,
                             &t.touchRectsScreen4, &t.actionRect, &t.actionRectMode0, &t.actionRectMode1,
                             &t.upRect, &t.starRect, &t.pauseRect, &t.dpadRect, &t.touchCentresScreen1,
                             &t.touchCentresScreen2, &t.touchRectsScreen11, &t.touchRectsScreen6})
        table.add(field);
    table.add(&f.text.textBreakTable);
    LayoutState& l = f.layout;
    table.add(&l.layoutTable);
    table.add(&l.layoutPlayers);
    table.add(&l.layoutScrollRemainders);
    table.add(&l.layoutFormattedText);
    table.add(&l.menuPageOffsets);
    table.add(&l.scanBandPixels);
    table.add(&f.popup.popupText);
    table.add(&f.popup.popupWrappedText);
    table.add(&f.menus.fillTile);
    table.add(&f.controls.touchControlsSprite);
    table.add(&f.controls.dpadDeadZone);
    table.add(&f.overlays.bannerSprite);
}

} // namespace

FlowStatics& flow() {
    static FlowStatics statics;
    return statics;
}

void FlowStaticsReset() {
    FlowStatics& f = flow();
    f.canvas = CanvasState{};
    // Replaces the struct's 640 x 480 defaults, so it has to follow the CanvasState assignment.
    f.canvas.screenWidth = currentVariant().pictureWidth;
    f.canvas.screenHeight = currentVariant().pictureHeight;
    f.machine = StateMachineState{};
    f.popup = PopupState{};
    f.menus = MenuState{};
    PointerState& p = f.pointer;
    // Atomics cannot be copied, so PointerState cannot be assigned whole like the other structs
    // and its fields are stored one by one.
    for (std::atomic<int32_t>* position : {&p.pointerPressX, &p.pointerPressY, &p.pointerDragX,
                                           &p.pointerDragY, &p.pointerReleaseX, &p.pointerReleaseY})
        position->store(kPointerNone);
    p.touchKey = -1;
    p.touchKeyReleased = 0;
    p.touchContinueActive = 0;
    f.touch = TouchTables{};
    f.controls = TouchControlsState{};
    f.overlays = OverlayState{};
    f.softkeys = SoftkeyState{};
    f.text = TextState{};
    f.transition = TransitionState{};
    f.layout = LayoutState{};
}

void installGameFlow() {
    addStaticRootSource(addFlowRoots);
}

} // namespace kelvra
