/*
 * Turns a text list of notes into note records, and a song made of such records into the bytes of
 * a Standard MIDI File. Parsing splits the text at white space, converts each name to a key number
 * and each length to ticks; a rest becomes a note with a negative key. Writing walks the notes in
 * order, carrying rests forward as the delay of the next event, and collects the track in its own
 * buffer so that its length is known when the chunk header is written. Bad input ends in a
 * MidiError, and no state is kept between calls.
 */
#include "tools/lib/MidiWriter.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kelvra::tools {

namespace {

// Most significant byte first, as MIDI files store numbers: 96 in two bytes is 00 60.
void putBe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A variable-length quantity: seven bits a byte, the high bit set on all but the last.
void putVarLen(std::vector<uint8_t>& out, uint32_t value) {
    // Five groups of seven bits cover all 32 bits. The groups come out lowest first and are
    // written in reverse: 200 gives 0x48 and then 1, so the file gets 0x81 0x48.
    uint8_t bytes[5];
    int n = 0;
    do {
        bytes[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value);
    while (n-- > 0)
        out.push_back(static_cast<uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}

int keyOf(std::string_view name, std::string_view where) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A..G from C
    if (name.empty()) throw MidiError(std::string(where) + ": empty note");
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') throw MidiError(std::string(where) + ": not a note name");
    size_t at = 1;
    int key = kSemitones[letter - 'A'];
    // Only a character after the letter counts as an accidental, so "bb3" is the note B,
    // flattened, in octave 3.
    if (at < name.size() && (name[at] == '#' || name[at] == 'b')) key += name[at++] == '#' ? 1 : -1;
    if (at + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[at])))
        throw MidiError(std::string(where) + ": a note name ends in one octave digit");
    // Octave 0 starts at key 12: C4 is 0 + 5 * 12 = 60. G9 reaches 7 + 120 = 127, while B9 would
    // be 131 and is refused below.
    key += (name[at] - '0' + 1) * 12;
    if (key < 0 || key > 127) throw MidiError(std::string(where) + ": key outside 0..127");
    return key;
}

} // namespace

std::vector<MidiNote> parseNoteList(std::string_view text, uint16_t ticksPerBeat) {
    std::vector<MidiNote> notes;
    size_t at = 0;
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string_view item = text.substr(at, end - at);
        at = end;
        const std::string where = "note \"" + std::string(item) + "\"";
        const size_t colon = item.find(':');
        // Without a colon the position is npos, and substr then takes the whole item as the name.
        const std::string_view name = item.substr(0, colon);
        double beats = 1;
        if (colon != std::string_view::npos) {
            const std::string number(item.substr(colon + 1));
            char* rest = nullptr;
            beats = std::strtod(number.c_str(), &rest);
            // The test is written as !(beats > 0) so that NaN fails too; *rest catches characters
            // left after the number.
            if (number.empty() || *rest || !(beats > 0) || beats > 64)
                throw MidiError(where + ": the length is a number of beats above 0, at most 64");
        }
        MidiNote note;
        note.key = name == "R" || name == "r" ? -1 : keyOf(name, where);
        // Rounds to the nearest tick: at 96 ticks a beat, 0.33 beats is 31.68 and becomes 32,
        // while 0.005 beats becomes 0 and is refused.
        note.ticks = static_cast<uint32_t>(std::lround(beats * ticksPerBeat));
        if (note.ticks == 0) throw MidiError(where + ": shorter than one tick");
        notes.push_back(note);
    }
    return notes;
}

std::vector<uint8_t> midiFile(const MidiSong& song) {
    if (song.beatsPerMinute < 1 || song.beatsPerMinute > 1000)
        throw MidiError("the tempo is 1..1000 beats per minute");
    if (song.ticksPerBeat == 0 || song.ticksPerBeat > 0x7FFF) throw MidiError("ticks per beat are 1..32767");
    if (song.program < 0 || song.program > 127) throw MidiError("the instrument is 0..127");
    std::vector<uint8_t> track;
    // Tempo in microseconds per beat, then the instrument.
    putVarLen(track, 0);
    track.insert(track.end(), {0xFF, 0x51, 0x03});
    putBe(track, 60000000u / song.beatsPerMinute, 3);
    putVarLen(track, 0);
    track.insert(track.end(), {0xC0, static_cast<uint8_t>(song.program)});
    uint32_t pending = 0; // ticks of rest before the next event
    for (const MidiNote& note : song.notes) {
        if (note.key < 0) {
            // Rests in a row add up and are written once, as the delay before the next sounding
            // note.
            pending += note.ticks;
            continue;
        }
        if (note.key > 127 || note.velocity < 1 || note.velocity > 127)
            throw MidiError("a key is 0..127 and a velocity 1..127");
        putVarLen(track, pending);
        track.insert(track.end(),
                     {0x90, static_cast<uint8_t>(note.key), static_cast<uint8_t>(note.velocity)});
        // The delay before the note-off event is the note's own length, so the next note starts
        // right at its end unless a rest lies between.
        putVarLen(track, note.ticks);
        track.insert(track.end(), {0x80, static_cast<uint8_t>(note.key), 0x40});
        pending = 0;
    }
    // A rest at the end of the song has no note to delay, so it delays the end-of-track event and
    // the track keeps its full length.
    putVarLen(track, pending);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    // The header chunk holds three 16-bit numbers, hence a length of 6.
    putBe(file, 6, 4);
    putBe(file, 0, 2); // format 0
    putBe(file, 1, 2); // one track
    putBe(file, song.ticksPerBeat, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putBe(file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

double midiSeconds(const MidiSong& song) {
    uint64_t ticks = 0;
    for (const MidiNote& note : song.notes)
        ticks += note.ticks;
    // For example, 192 ticks at 96 ticks a beat are 2 beats, which last 1 second at 120 beats per
    // minute.
    return static_cast<double>(ticks) / song.ticksPerBeat * 60.0 / song.beatsPerMinute;
}

} // namespace kelvra::tools
