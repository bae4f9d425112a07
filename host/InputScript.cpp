/*
 * Turns script text into a list of events in frame order. readInputScript checks and loads the
 * file, then hands its text to parseInputScript, which holds the SDL video part for the whole
 * parse and gives parseLine one line at a time. parseLine works on words that point into the
 * script text, so that text must outlive them. The first bad line ends the parse with an empty
 * list and a message.
 */
#include "host/InputScript.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/KeyMap.h"
#include "host/SdlVideo.h"

namespace kelvra::host {
namespace {

// A script is a few hundred lines at most; a bigger file is not one.
constexpr std::streamoff kLargestScript = 1 << 20;
// The largest 32-bit number: parseFrame accepts 4294967295 and refuses 4294967296.
constexpr uint64_t kLastFrame = 0xFFFFFFFFu;

// '\r' counts as a space, so files with CRLF line ends parse the same.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !isSpace(line[i]))
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool parseFrame(std::string_view word, uint64_t& out) {
    // Ten digits are enough for the largest frame number and cannot overflow 64 bits, so one range
    // check after the loop will do. Leading zeros count towards the ten.
    if (word.empty() || word.size() > 10) return false;
    uint64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > kLastFrame) return false;
    out = value;
    return true;
}

// A coordinate fits the stylus message's signed 16 bits.
bool parseCoordinate(std::string_view word, int32_t& out) {
    bool negative = !word.empty() && word[0] == '-';
    if (negative) word.remove_prefix(1);
    // The sign is already off, so "-" alone fails here as empty. Five digits give at most 99999,
    // which fits 32 bits; the exact range is checked once the sign is back.
    if (word.empty() || word.size() > 5) return false;
    int32_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return false;
    out = value;
    return true;
}

// What is wrong with one line, or an empty text when it is good (or a comment, leaving `has` false).
std::string parseLine(std::string_view line, ScriptEvent& event, bool& has) {
    has = false;
    std::vector<std::string_view> w = words(line);
    // words() never returns an empty word, so w[0][0] exists whenever the list is not empty.
    if (w.empty() || w[0][0] == '#') return {};
    if (!parseFrame(w[0], event.frame)) return "\"" + std::string(w[0]) + "\" is not a frame number";
    if (w.size() < 2) return "an event is missing after the frame number";
    if (w[1] == "quit") {
        if (w.size() != 2) return "quit takes nothing after it";
        event.kind = ScriptEvent::Kind::Quit;
    } else if (w[1] == "key") {
        // Four words guarantee at least one name word between "key" and the final down|up, which
        // the span below relies on.
        if (w.size() < 4) return "expected <frame> key <name> down|up";
        std::string_view last = w.back();
        if (last != "down" && last != "up")
            return "a key goes \"down\" or \"up\", not \"" + std::string(last) + "\"";
        // The name runs from its first word to the one before down|up: names may hold spaces.
        const char* begin = w[2].data();
        // The words are views into one line, so the two pointers span a single buffer and the
        // spaces inside the name survive: "5 key Keypad 7 down" gives "Keypad 7".
        const char* end = w[w.size() - 2].data() + w[w.size() - 2].size();
        std::string name(begin, static_cast<size_t>(end - begin));
        SDL_Keycode keycode = SDL_GetKeyFromName(name.c_str());
        if (keycode == SDLK_UNKNOWN) return "\"" + name + "\" is not a desktop key name";
        // A key SDL knows but the device lacks is an error here, so it does not become an event
        // with nothing to deliver.
        if (virtualKeyForDesktopKey(keycode) == 0) return "the key \"" + name + "\" has no device key";
        event.kind = ScriptEvent::Kind::Key;
        event.keycode = keycode;
        event.down = last == "down";
    } else if (w[1] == "pointer") {
        if (w.size() != 5) return "expected <frame> pointer press|drag|release <x> <y>";
        if (w[2] == "press")
            event.pointer = ScriptEvent::Pointer::Press;
        else if (w[2] == "drag")
            event.pointer = ScriptEvent::Pointer::Drag;
        else if (w[2] == "release")
            event.pointer = ScriptEvent::Pointer::Release;
        else
            return "a pointer goes \"press\", \"drag\" or \"release\", not \"" + std::string(w[2]) + "\"";
        if (!parseCoordinate(w[3], event.x) || !parseCoordinate(w[4], event.y))
            return "the point is not two whole numbers from -32768 to 32767";
        event.kind = ScriptEvent::Kind::Pointer;
    } else {
        return "\"" + std::string(w[1]) + "\" is not an event (key, pointer or quit)";
    }
    has = true;
    return {};
}

} // namespace

bool parseInputScript(std::string_view text, std::string_view fileName, std::vector<ScriptEvent>& out,
                      std::string& error) {
    out.clear();
    // The desktop library knows its key names once its video part runs.
    if (!acquireSdlVideo()) {
        error = std::string(fileName) + ": the desktop's key names are not available";
        return false;
    }
    // Declared only after the video part was acquired, so each return below releases it exactly
    // once and the failed return above does not.
    struct Release {
        ~Release() { releaseSdlVideo(); }
    } release;
    int32_t number = 0;
    // With <= the text after a final newline is parsed as one more, empty line, which yields no
    // event. The loop still ends, because start then becomes size + 1.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        ScriptEvent event;
        bool has = false;
        std::string what = parseLine(text.substr(start, end - start), event, has);
        if (!what.empty()) {
            error = std::string(fileName) + ":" + std::to_string(number) + ": " + what;
            out.clear();
            return false;
        }
        if (has) {
            event.line = number;
            out.push_back(event);
        }
        start = end + 1;
    }
    // A plain sort could swap a key's down and up within the same frame.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

// On a failure before the parse `out` keeps what it held; only parseInputScript clears it.
bool readInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
    std::error_code ignored;
    std::ifstream in(path, std::ios::binary);
    // On Linux a directory can be opened as a stream, so the file type is checked too. The error
    // code argument keeps that check from throwing.
    if (!std::filesystem::is_regular_file(path, ignored) || !in) {
        error = path + ": cannot be read";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 when it fails, which is refused here as well. A file of exactly 1048576 bytes
    // still passes.
    if (size < 0 || size > kLargestScript) {
        error = path + ": is not an input script (too large)";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseInputScript(text.str(), path, out, error);
}

} // namespace kelvra::host
