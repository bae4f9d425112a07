#pragma once
// Starting the desktop's browser on a URL: "xdg-open" with the URL as its one argument, started directly
// (never through a shell). Only http and https URLs of at most 200 UTF-16 units, without spaces or
// control characters, are handed on.
#include <cstdint>
#include <string_view>
#include <sys/types.h>

namespace kelvra::host {

constexpr size_t kLongestBrowserUrl = 200;

// 1 when the browser process started, 0 when the URL was refused or the process did not start (one
// diagnostic line either way). The child's id goes to *child when given.
int32_t startBrowser(std::u16string_view url, pid_t* child = nullptr);

// Whether startBrowser would hand the URL on.
bool browserUrlAccepted(std::u16string_view url);

// Tests replace the command (looked up on PATH like xdg-open); null restores "xdg-open".
void setBrowserCommandForTesting(const char* command);

} // namespace kelvra::host
