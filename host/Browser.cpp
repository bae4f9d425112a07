/*
 * Checks a URL, then spawns a command with it as the sole argument and returns without waiting for
 * the child. The check works on the UTF-16 text, and the argument is converted to UTF-8 only once
 * it has passed. The command name is shared under a mutex and copied out first, so the lock isn't
 * held during the spawn.
 */
#include "host/Browser.h"

#include <signal.h>
#include <spawn.h>

#include <cstring>
#include <mutex>
#include <string>

#include "host/HostLog.h"
#include "host/TextCodec.h"

extern char** environ;

namespace kelvra::host {
namespace {

std::mutex g_commandLock;
std::string g_command = "xdg-open";

bool startsWithIgnoringCase(std::u16string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(prefix[i])) return false;
    }
    return true;
}

} // namespace

bool browserUrlAccepted(std::u16string_view url) {
    if (url.size() > kLongestBrowserUrl) return false;
    size_t schemeLength = startsWithIgnoringCase(url, "https://")  ? 8
                          : startsWithIgnoringCase(url, "http://") ? 7
                                                                   : 0;
    if (schemeLength == 0 || url.size() == schemeLength) return false;
    for (char16_t c : url)
        if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    // Converted only for the valid flag; the result is dropped.
    bool valid = true;
    utf8FromUtf16(url, &valid);
    return valid;
}

int32_t startBrowser(std::u16string_view url, pid_t* child) {
    if (!browserUrlAccepted(url)) {
        hostLog("startBrowser: refused a URL of %zu units: only http and https URLs of at most %zu units "
                "without spaces or control characters are opened",
                url.size(), kLongestBrowserUrl);
        return 0;
    }
    std::string command;
    {
        std::lock_guard<std::mutex> guard(g_commandLock);
        command = g_command;
    }
    std::string argument = utf8FromUtf16(url);
    // argv points into the two local strings, which must stay unchanged until posix_spawnp
    // returns.
    char* argv[] = {command.data(), argument.data(), nullptr};

    // The browser outlives us: its own process group, default signal handling, nothing blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A signal mask and ignored signals would otherwise carry over into the new program.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Group 0 means the child's own pid, so signals sent to our group miss it.
    posix_spawnattr_setpgroup(&attributes, 0);
    // Each attribute set above takes effect only through its flag here.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t id = 0;
    int error = posix_spawnp(&id, command.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself, so errno isn't consulted.
    if (error != 0) {
        hostLog("startBrowser: could not start %s: %s", command.c_str(), strerror(error));
        return 0;
    }
    if (child) *child = id;
    return 1;
}

void setBrowserCommandForTesting(const char* command) {
    std::lock_guard<std::mutex> guard(g_commandLock);
    g_command = command ? command : "xdg-open";
}

} // namespace kelvra::host
