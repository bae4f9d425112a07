// Fuzz target: arbitrary bytes as an input script. Parsing must never crash or read past the text; a
// script it refuses names a line, and a script it takes is sorted by frame with every event in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/InputScript.h"
#include "host/KeyMap.h"
#include "host/SdlVideo.h"

namespace {

using kelvra::host::ScriptEvent;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Key names come from the desktop library's video part: keep it running for the whole run.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (!kelvra::host::acquireSdlVideo()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ScriptEvent> events;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!kelvra::host::parseInputScript(text, "fuzz.txt", events, error)) {
        if (error.rfind("fuzz.txt:", 0) != 0 || !events.empty()) std::abort();
        return 0;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& e = events[i];
        if (i > 0 && e.frame < events[i - 1].frame) std::abort();
        if (e.frame > 0xFFFFFFFFu || e.line < 1) std::abort();
        if (e.kind == ScriptEvent::Kind::Pointer &&
            (e.x < -32768 || e.x > 32767 || e.y < -32768 || e.y > 32767))
            std::abort();
        if (e.kind == ScriptEvent::Kind::Key && kelvra::host::virtualKeyForDesktopKey(e.keycode) == 0)
            std::abort();
    }
    return 0;
}
