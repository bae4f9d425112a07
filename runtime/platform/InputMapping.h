#pragma once
// The window procedure of the game window and the message pump: keys, stylus, focus, activation and
// settings messages become calls on the Application; the volume and system keys are handled here.
#include <cstdint>

#include "host/Messages.h"

namespace kelvra {

namespace host {
class Window;
}
struct VmContext;

// The code a Displayable sees for a virtual key: -6 and -7 for the soft keys (F1, F2), -999 (a code no
// key map holds) for Enter, the arrows, the digits, F8 and F9; every other key unchanged.
int32_t MapVirtualKeyToGameKey(uint32_t virtualKey);
constexpr int32_t kUnmappedKeyCode = -999;
// kelvra_qvga's map: Enter -5, the arrows -3/-1/-4/-2 (left, up, right, down), the number pad's digits
// as the digit characters, F1/F2 the soft keys -6/-7, F8 '*' (42) and F9 '#' (35); every other key
// unchanged.
int32_t MapVirtualKeyToGameKeyQvga(uint32_t virtualKey);

bool isSystemKey(int32_t code);
bool isVolumeKey(int32_t code);

// Device pixels to the logical screen: floor(v * scale + 0.5) in single precision, when the scale is
// not 1.
void scalePointerCoordinates(int32_t& x, int32_t& y);

// One volume step (0x1999) up or down on each channel of the process gain, clamped at full and silent.
void volumeUp(VmContext& vm);
void volumeDown(VmContext& vm);

// The window procedure of both programs: the running program's variant decides its key map, whether
// the stylus reaches the canvas, WM_CANCELMODE and what focus loss does.
intptr_t MainWndProc(host::Window& window, const host::Message& message);

// Dispatches every queued message. False when a quit message ended the run: the runtime and the
// platform are then shut down and the platform state holds the exit code.
bool PumpMessages();

} // namespace kelvra
