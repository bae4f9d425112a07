/*
 * Turns window messages into game input, focus handling and volume changes. PumpMessages notes the
 * input method's key in the platform state and then dispatches; MainWndProc sorts the message,
 * maps keys by the current variant's table and forwards them to the Application. Gaining focus
 * takes over the screen, computes the pointer scale and restarts the MIDlet; losing focus pauses
 * the MIDlet and gives the screen back. Volume keys, and system keys when they are passed through,
 * are kept from the game and act on release.
 */
#include "runtime/platform/InputMapping.h"

#include <cmath>

#include "host/Clock.h"
#include "host/Gain.h"
#include "host/Screen.h"
#include "host/Shell.h"
#include "host/Window.h"
#include "runtime/platform/Application.h"
#include "runtime/platform/ProcessShell.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

using namespace host;

namespace {

// A tenth of the 16-bit channel range, rounded down (6553), so about ten key presses cross the
// whole range.
constexpr uint32_t kVolumeStep = 0x1999;

// The limit keeps the sum within 16 bits: 0xE664 still steps to 0xFFFD, while 0xE665 and above go
// straight to 0xFFFF.
uint32_t stepUp(uint32_t channel) {
    return channel < 0xE665 ? channel + kVolumeStep : 0xFFFF;
}

// The comparison prevents unsigned wrap-around: a channel at or below one step becomes 0 instead
// of a huge value.
uint32_t stepDown(uint32_t channel) {
    return channel > kVolumeStep ? channel - kVolumeStep : 0;
}

// The key of a key message: through the input method when it stands for one. kelvra_qvga passes the
// input method's key on as it is; kelvra_vga maps it too.
int32_t keyCodeOf(const Message& message) {
    const Variant& variant = currentVariant();
    if (message.wParam == VK_PROCESSKEY) {
        // PumpMessages stored this key just before dispatching the message, because the message
        // itself carries only VK_PROCESSKEY.
        const uint32_t ime = platformState().lastImeVirtualKey;
        return variant.mapsImeKey ? variant.mapVirtualKey(ime) : static_cast<int32_t>(ime);
    }
    return variant.mapVirtualKey(static_cast<uint32_t>(message.wParam & 0xFF));
}

// Null until a Displayable has been set. It need not be a Canvas: the Application's forwarding
// makes that check itself.
Application* applicationWithCanvas() {
    Application* app = platformState().application;
    return app && app->current() ? app : nullptr;
}

void onSetFocus(Window& window) {
    PlatformState& state = platformState();
    window.setForeground();
    const uint32_t hide = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;
    shellFullScreen(window, hide);
    shellFullScreen(window, hide);
    window.show(SW_SHOW);
    if (state.systemKeyPassThrough) allKeys(true);
    // Set only when it differs, which spares a needless mode change on an ordinary focus gain.
    if (DisplayOrientationGet() != state.wantedOrientation) DisplayOrientationSet(state.wantedOrientation);
    if (Application* app = applicationWithCanvas(); app && app->midlet()) {
        app->midletStartApp();
        app->showNotify();
    }
    // Measured after the orientation call, since turning the screen can swap its width and height.
    // The casts keep the fraction: a logical width of 480 on a screen 640 wide gives 0.75, where
    // integer division would give 0. On a 240 wide screen the factor is 2.
    state.scaleX = static_cast<float>(state.logicalWidth) / static_cast<float>(getSystemMetrics(SM_CXSCREEN));
    state.scaleY =
        static_cast<float>(state.logicalHeight) / static_cast<float>(getSystemMetrics(SM_CYSCREEN));
    if (currentVariant().powerNotifications) PowerNotifySetup();
}

// Neither program minimises the window: the desktop keeps it as it was.
void onKillFocus(Window& window) {
    PlatformState& state = platformState();
    const bool threaded = currentVariant().powerNotifications;
    if (threaded) PowerNotifyStop();
    if (Application* app = applicationWithCanvas(); app && app->midlet()) {
        app->midletPauseApp();
        app->hideNotify();
    }
    if (state.systemKeyPassThrough) allKeys(false);
    // From here stylus moves are dropped, and so is the next release, which clears the flag; the
    // tail of a stroke begun before the focus loss thus stays away from the Canvas.
    if (currentVariant().stylusReachesCanvas) state.ignorePointerUntilUp = true;
    DisplayOrientationSet(state.savedOrientation);
    shellFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
}

void onSettingChange() {
    PlatformState& state = platformState();
    // An inactive window leaves the orientation alone, so the game does not fight over it with the
    // program in front.
    if (!state.active) return;
    const uint32_t current = DisplayOrientationGet();
    if (state.orientationChangedByUs) {
        state.orientationChangedByUs = false;
        state.savedOrientation = current;
    }
    // This comparison ends the exchange: setting the orientation can bring another setting change,
    // which then finds the wanted value and sets nothing.
    if (current != state.wantedOrientation) {
        DisplayOrientationSet(state.wantedOrientation);
        state.orientationChangedByUs = true;
    }
}

// Tests run in order of precedence: system key, volume key, game key. MainWndProc has already
// swallowed the press of the first two, so the game sees neither half of them.
void onKeyUp(Window& window, const Message& message) {
    PlatformState& state = platformState();
    const int32_t code = keyCodeOf(message);
    if (state.systemKeyPassThrough && isSystemKey(code)) {
        // The key belongs to the shell: the game steps aside. On the desktop nothing is sent on.
        window.show(SW_MINIMIZE);
        // kelvra_qvga neither waits nor re-sends: nothing here would receive the key.
        if (!currentVariant().multithreaded) return;
        {
            // The wait sits in its own block so that the SafeRegion ends before the key events are
            // sent.
            SafeRegion pausing;
            sleepMs(200);
        }
        // VK_TALK is sent as two events, the other system keys as one.
        if (code == static_cast<int32_t>(VK_TALK)) sendKeyEvent(VK_TALK, false);
        sendKeyEvent(static_cast<uint32_t>(code), true);
        return;
    }
    // The input method's key is checked as well, so a volume key that it took over still works
    // even if the mapped code differs.
    if (code == static_cast<int32_t>(VK_VOLUMEUP) || state.lastImeVirtualKey == VK_VOLUMEUP) {
        volumeUp(getVmContext());
        return;
    }
    if (code == static_cast<int32_t>(VK_VOLUMEDOWN) || state.lastImeVirtualKey == VK_VOLUMEDOWN) {
        volumeDown(getVmContext());
        return;
    }
    // No check for a current Displayable is needed, as keyReleased does nothing without a Canvas.
    if (state.application) state.application->keyReleased(code);
}

// The stylus position of a message on the logical screen.
void pointerOf(const Message& message, int32_t& x, int32_t& y) {
    x = pointX(message.lParam);
    y = pointY(message.lParam);
    // Without scaling the position stays in the message's window coordinates.
    if (platformState().pointerScalingEnabled) scalePointerCoordinates(x, y);
}

} // namespace

// Return, the arrows, the digits, F8 and F9 share one unmapped code, so the game cannot tell them
// apart by it. The arrow test relies on the four arrow codes being consecutive, from VK_LEFT to
// VK_DOWN.
int32_t MapVirtualKeyToGameKey(uint32_t virtualKey) {
    if (virtualKey == VK_RETURN || (virtualKey >= VK_LEFT && virtualKey <= VK_DOWN) ||
        (virtualKey >= VK_0 && virtualKey <= VK_9) || virtualKey == VK_F8 || virtualKey == VK_F9)
        return kUnmappedKeyCode;
    if (virtualKey == VK_F1) return -6;
    if (virtualKey == VK_F2) return -7;
    return static_cast<int32_t>(virtualKey);
}

// Unlike the other table, this one gives the arrows, Return, F8 and F9 codes of their own, and
// turns the numeric pad into digit characters: VK_NUMPAD0 + 5 becomes '5', which is 53.
int32_t MapVirtualKeyToGameKeyQvga(uint32_t virtualKey) {
    switch (virtualKey) {
    case VK_RETURN:
        return -5;
    case VK_LEFT:
        return -3;
    case VK_UP:
        return -1;
    case VK_RIGHT:
        return -4;
    case VK_DOWN:
        return -2;
    case VK_F1:
        return -6;
    case VK_F2:
        return -7;
    case VK_F8:
        return '*';
    case VK_F9:
        return '#';
    default:
        break;
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        return static_cast<int32_t>('0' + (virtualKey - VK_NUMPAD0));
    // The main digit keys need no case, because their virtual-key codes equal the ASCII digits.
    return static_cast<int32_t>(virtualKey);
}

// Expects the code that keyCodeOf answered, not the raw key, so a change to a variant's mapping
// also changes which keys match here.
bool isSystemKey(int32_t code) {
    return code == 0x5B || code == 0x5C || code == 0x72 || code == 0x73 || code == 0x1B || code == 0x24;
}

bool isVolumeKey(int32_t code) {
    return code == static_cast<int32_t>(VK_VOLUMEUP) || code == static_cast<int32_t>(VK_VOLUMEDOWN);
}

// Rounds to the nearest pixel: 101 at a scale of 0.5 is 50.5, plus 0.5 is 51. floor keeps the
// rounding the same below zero, where a bare cast would cut towards zero. A scale of exactly 1
// leaves the value untouched.
void scalePointerCoordinates(int32_t& x, int32_t& y) {
    const PlatformState& state = platformState();
    if (state.scaleX != 1.0f)
        x = static_cast<int32_t>(std::floor(static_cast<float>(x) * state.scaleX + 0.5f));
    if (state.scaleY != 1.0f)
        y = static_cast<int32_t>(std::floor(static_cast<float>(y) * state.scaleY + 0.5f));
}

void volumeUp(VmContext& vm) {
    // The gain is read afresh, so a change made elsewhere since the last key press is stepped
    // from, not overwritten.
    vm.volume = processGain();
    const uint32_t left = stepUp(gainLeft(vm.volume));
    const uint32_t right = stepUp(gainRight(vm.volume));
    // Left sits in the low 16 bits and right in the high 16; stepUp never exceeds 0xFFFF, so left
    // cannot spill into right. Both at 0x8000 become 0x99999999.
    vm.volume = right << 16 | left;
    setProcessGain(vm.volume);
}

void volumeDown(VmContext& vm) {
    vm.volume = processGain();
    const uint32_t left = stepDown(gainLeft(vm.volume));
    const uint32_t right = stepDown(gainRight(vm.volume));
    vm.volume = right << 16 | left;
    setProcessGain(vm.volume);
}

intptr_t MainWndProc(Window& window, const Message& message) {
    PlatformState& state = platformState();
    switch (message.type) {
    case WM_CREATE:
        // Remembered before a focus gain can change it, as this is what a focus loss restores.
        state.savedOrientation = DisplayOrientationGet();
        return 0;
    case WM_DESTROY:
    case WM_CLOSE:
        // Only asks for the end; the shutdown itself runs in PumpMessages once it meets WM_QUIT.
        window.postQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        state.active = message.wParam != WA_INACTIVE;
        getVmContext().visible = state.active;
        return 0;
    case WM_SETFOCUS:
        onSetFocus(window);
        return 0;
    case WM_CANCELMODE:
        // kelvra_qvga resumes on it as on WM_SETFOCUS.
        if (currentVariant().multithreaded) return Window::defaultWindowProc(message);
        onSetFocus(window);
        return 0;
    case WM_KILLFOCUS:
        onKillFocus(window);
        return 0;
    case WM_SETTINGCHANGE:
        onSettingChange();
        return 0;
    case WM_KEYDOWN: {
        const int32_t code = keyCodeOf(message);
        // Swallowed here because onKeyUp acts on the release; otherwise the game would see a press
        // without its release.
        if (state.systemKeyPassThrough && isSystemKey(code)) return 0;
        if (isVolumeKey(code)) return 0;
        if (state.application) state.application->keyPressed(code);
        return 0;
    }
    case WM_KEYUP:
        onKeyUp(window, message);
        return 0;
    case WM_LBUTTONDOWN:
        if (!currentVariant().stylusReachesCanvas) return 0;
        if (Application* app = applicationWithCanvas()) {
            int32_t x, y;
            pointerOf(message, x, y);
            app->pointerPressed(x, y);
        }
        return 0;
    case WM_LBUTTONUP:
        if (!currentVariant().stylusReachesCanvas) return 0;
        // Checked before the Application is looked up, so the flag is cleared even when there is
        // no Displayable to tell.
        if (state.ignorePointerUntilUp) {
            state.ignorePointerUntilUp = false;
            return 0;
        }
        if (Application* app = applicationWithCanvas()) {
            int32_t x, y;
            pointerOf(message, x, y);
            app->pointerReleased(x, y);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (!currentVariant().stylusReachesCanvas) return 0;
        if (state.ignorePointerUntilUp) return 0;
        if (Application* app = applicationWithCanvas()) {
            int32_t x, y;
            pointerOf(message, x, y);
            app->pointerDragged(x, y);
        }
        return 0;
    default:
        return Window::defaultWindowProc(message);
    }
}

// False means that the platform has been shut down and the caller must stop; without a window
// there is nothing to pump and the answer is true.
bool PumpMessages() {
    PlatformState& state = platformState();
    if (!state.window) return true;
    Message message;
    while (state.window->peekMessage(message)) {
        if (message.type == WM_QUIT) {
            // The flag falls before StopRuntime, so code that polls it already sees the end while
            // the runtime stops. Returning at once leaves later messages undispatched, since the
            // platform is gone by then.
            getVmContext().running = false;
            StopRuntime(getVmContext());
            ShutdownPlatform();
            state.exitCode = static_cast<int32_t>(static_cast<intptr_t>(message.wParam));
            return false;
        }
        // Must precede the dispatch, as keyCodeOf and onKeyUp read it. Other messages reset it to
        // 0, so no old key lingers.
        state.lastImeVirtualKey =
            message.type == WM_KEYDOWN || message.type == WM_KEYUP ? immGetVirtualKey(*state.window) : 0;
        state.window->dispatchMessage(message);
    }
    return true;
}

} // namespace kelvra
