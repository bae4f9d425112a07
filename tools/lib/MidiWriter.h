#pragma once
// Standard MIDI Files for the data set, the tests and the fuzz seeds, written from a short readable
// note list. The file is format 0: one track with the tempo, one instrument on channel 0, the notes
// one after another, and the end of the track.
//
// Note list: notes and rests separated by spaces, each NAME[:BEATS]. NAME is a letter A..G with an
// optional '#' or 'b' and an octave 0..9 ("C4" is key 60, "A4" 440 Hz), or "R" for a rest; BEATS is a
// positive decimal (default 1), the length in beats at the song's tempo.
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kelvra::tools {

class MidiError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct MidiNote {
    int key = 60;        // 0..127; -1 for a rest
    uint32_t ticks = 96; // length
    int velocity = 100;  // 1..127
};

struct MidiSong {
    uint16_t ticksPerBeat = 96;
    uint32_t beatsPerMinute = 120;
    int program = 0; // General MIDI instrument 0..127
    std::vector<MidiNote> notes;
};

// The notes of a note list at the song's ticks per beat. Throws MidiError naming the bad note.
std::vector<MidiNote> parseNoteList(std::string_view text, uint16_t ticksPerBeat = 96);

// The song as a format-0 Standard MIDI File. Throws MidiError for a tempo outside 1..1000 beats per
// minute, an instrument, key or velocity out of range, or ticksPerBeat 0 or above 0x7FFF.
std::vector<uint8_t> midiFile(const MidiSong& song);

// The song's length in seconds: its ticks at its tempo.
double midiSeconds(const MidiSong& song);

} // namespace kelvra::tools
