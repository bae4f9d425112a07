#pragma once
// Scripted input for headless runs (KELVRA_INPUT_SCRIPT): events keyed to presented-frame numbers, the
// numbers of the frame dumps (0 stands before the first frame). One event a line:
//
//   <frame> key <name> down|up              a desktop key by its name ("Up", "Return", "F1", "5", "*",
//                                           "Keypad 7"), through the desktop key path
//   <frame> pointer press|drag|release <x> <y>   the stylus at a device-screen point
//   <frame> quit                            as closing the window
//
// Blank lines and lines whose first visible character is '#' are comments. Events of one frame keep
// the file's order; the file need not be sorted by frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::host {

struct ScriptEvent {
    enum class Kind { Key, Pointer, Quit };
    enum class Pointer { Press, Drag, Release };

    uint64_t frame = 0;
    Kind kind = Kind::Quit;
    int32_t line = 0;
    // Key: the desktop library's key code, and whether it goes down.
    int32_t keycode = 0;
    bool down = false;
    // Pointer: the action and the device-screen point.
    Pointer pointer = Pointer::Press;
    int32_t x = 0;
    int32_t y = 0;
};

// Parses a whole script, sorted by frame. False on the first malformed line, with `error` naming the
// file, the line and what is wrong ("script.txt:3: ..."). Key names are the desktop library's: its
// video part is started for the call when nothing else holds it.
bool parseInputScript(std::string_view text, std::string_view fileName, std::vector<ScriptEvent>& out,
                      std::string& error);
// Reads and parses the file at `path`; a file that cannot be read is an error too.
bool readInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);

} // namespace kelvra::host
