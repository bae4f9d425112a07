#pragma once
// Message boxes. On a desktop with a display they are the desktop library's modal boxes; a headless run
// (the dummy or offscreen video driver, or no display at all) never waits: the box is written to the log
// (standard output) as one line and answered with its default button.
#include <cstdint>
#include <functional>
#include <string_view>

namespace kelvra::host {

class Window;

// `type` combines the buttons (MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL, MB_ABORTRETRYIGNORE,
// MB_RETRYCANCEL), an icon (MB_ICONHAND, ...) and the default button (MB_DEFBUTTON2, MB_DEFBUTTON3; the
// first otherwise). Answers the chosen button: IDOK, IDYES, IDNO, IDCANCEL, ... `owner` may be null.
int32_t messageBox(Window* owner, std::string_view text, std::string_view title, uint32_t type);

// Tests stand in for the user: while a handler is set, every box goes to it (it may hold the box open
// as long as it likes) and its answer is the box's. An empty handler restores the ordinary boxes.
using MessageBoxHandler =
    std::function<int32_t(std::string_view text, std::string_view title, uint32_t type)>;
void setMessageBoxHandlerForTesting(MessageBoxHandler handler);

} // namespace kelvra::host
