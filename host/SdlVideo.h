#pragma once
// The desktop library's video part, started with the first window and stopped with the last, so that a
// run (or a test) leaves nothing of it behind.

namespace kelvra::host {

bool acquireSdlVideo();
void releaseSdlVideo();

// True when message boxes and windows can appear on a screen: not under the dummy or offscreen video
// drivers, and with an X or Wayland display to talk to.
bool desktopHasDisplay();

} // namespace kelvra::host
