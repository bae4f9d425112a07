#pragma once
// The device shell's and system's small services, as they stand on the desktop. Nothing here changes
// the desktop: no task bar is hidden, no key is sent to other programs.
#include <cstdint>

namespace kelvra::host {

class Window;

// The shell's full-screen call (SHFS_* flags): reports success and changes nothing.
bool shellFullScreen(Window& window, uint32_t flags);
// Claiming every key for the window: there is nothing to claim on the desktop. Reports success.
bool allKeys(bool all);
// Sending a key to the shell (the system keys' pass-through): does nothing.
void sendKeyEvent(uint32_t virtualKey, bool release);
// Hiding or showing the shell's task bar: does nothing.
void showTaskBar(bool show);
// Asking every window to repaint: does nothing.
void invalidateAllWindows();

// The desktop is not the handheld platform that stops threads itself: 0.
int32_t isPocketPC();
// The calling thread's priority on the 0 (time-critical) .. 7 (idle) scale: the normal level, 3.
int32_t currentThreadPriority();
// The input method's virtual key for the key message being handled: there is no input method, 0
// (unless a test stands in for one).
uint32_t immGetVirtualKey(const Window& window);
// Tests stand in for an input method: immGetVirtualKey answers key until it is set back to 0.
void setImeVirtualKeyForTesting(uint32_t key);

} // namespace kelvra::host
