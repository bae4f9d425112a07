/*
 * Builds small songs in memory and checks the MIDI file byte for byte, then the songs and note
 * lists that must be refused. Text goes through parseNoteList to notes counted in ticks, and
 * midiFile turns those into delta times and events.
 */
#include "tools/lib/MidiWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra::tools {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(MidiWriterTest, WritesOneTrackOfTempoInstrumentAndNotes) {
    MidiSong song;
    song.ticksPerBeat = 96;
    song.beatsPerMinute = 120;
    song.program = 5;
    // At 96 ticks a beat the list becomes 48 ticks of A4, 96 of rest and 192 of C#4: 3.5 beats, so
    // 1.75 s at 120 beats a minute.
    song.notes = parseNoteList("A4:0.5 R C#4:2", song.ticksPerBeat);
    const Bytes expected = {
        'M', 'T',  'h',  'd', 0,    0,    0,    6,    0,
        0,   0,    1,    0,   96,                           // format 0, one track, 96 ticks a beat
        'M', 'T',  'r',  'k', 0,    0,    0,    31,         // the track's length
        0,   0xFF, 0x51, 3,   0x07, 0xA1, 0x20,             // 500000 us a beat
        0,   0xC0, 5,                                       // the instrument
        0,   0x90, 69,   100, 48,   0x80, 69,   0x40,       // A4 for half a beat
        96,  0x90, 61,   100, 0x81, 0x40, 0x80, 61,   0x40, // a beat's rest, C#4 for 192 ticks
        0,   0xFF, 0x2F, 0,                                 // end of track
    };
    EXPECT_EQ(midiFile(song), expected);
    EXPECT_DOUBLE_EQ(midiSeconds(song), 1.75);
}

TEST(MidiWriterTest, RefusesWhatIsNoNoteOrSong) {
    // G#9 would be key 128, as A4 is 69.
    const std::pair<const char*, const char*> badLists[] = {
        {"H4", "not a note name"}, {"C", "octave"},    {"C44", "octave"},        {"C4:0", "above 0"},
        {"C4:x", "above 0"},       {"C4:", "above 0"}, {"C4:0.001", "one tick"}, {"G#9", "0..127"},
    };
    for (const auto& [list, message] : badLists) {
        try {
            parseNoteList(list);
            ADD_FAILURE() << list;
        } catch (const MidiError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
                << list << ": " << error.what();
        }
    }
    MidiSong song;
    song.beatsPerMinute = 0;
    EXPECT_THROW(midiFile(song), MidiError);
    // A fresh song each time leaves one fault to refuse.
    song = MidiSong{};
    song.program = 128;
    EXPECT_THROW(midiFile(song), MidiError);
    song = MidiSong{};
    // In MIDI a note-on of velocity 0 means note-off.
    song.notes = {{.key = 60, .ticks = 10, .velocity = 0}};
    EXPECT_THROW(midiFile(song), MidiError);
}

} // namespace
} // namespace kelvra::tools
