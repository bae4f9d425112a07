// The layout entry kind: records by name, links numbered per screen, and what the builder refuses.
#include <gtest/gtest.h>

#include "tools/lib/LayoutWriter.h"

namespace kelvra::tools {
namespace {

using nlohmann::json;

// Runs the encoder and returns the LayoutError's text. An accepted layout falls through to the
// last return, so one helper serves refused and accepted cases alike. Only LayoutError is caught:
// JSON that does not parse throws another type and fails the test.
std::string refusal(const std::string& screens) {
    try {
        encodeLayoutScreens(json::parse(screens), "layouts");
    } catch (const LayoutError& error) {
        return error.what();
    }
    return "";
}

TEST(LayoutWriterTest, RecordsAreWrittenByTypeWithNamesNumberedPerScreen) {
    // Words are stored low byte first: x -2 is FE FF and y 300 is 44, 1 (1 * 256 + 44). The touch
    // record takes 11 bytes and each text record 19, with the text at byte 10, the link's id at
    // byte 14 and the list at byte 15.
    const auto screens = encodeLayoutScreens(json::parse(R"([
        { "records": [ { "touch": { "x": -2, "y": 300, "width": 4, "height": 5, "slot": 7 } },
                       { "text": { "name": "a", "text": 200, "link": "b", "list": 3 } },
                       { "text": { "name": "b", "text": 9 } } ] },
        { "records": [ { "selection": { "kind": 1, "trigger": 1, "target": 3 } } ] } ])"),
                                             "layouts");
    // An assertion, since both screens are indexed below.
    ASSERT_EQ(screens.size(), 2u);
    // The unnamed touch button takes id 127; "a" and "b" are 0 and 1; "b" has no link: id 2.
    EXPECT_EQ(screens[0],
              (std::vector<uint8_t>{9, 127, 0xFE, 0xFF, 44, 1, 4, 0, 5, 0, 7,                           //
                                    0, 0,   0,    0,    0,  0, 0, 0, 0, 0, 200, 0, 0, 0, 1, 3, 0, 0, 0, //
                                    0, 1,   0,    0,    0,  0, 0, 0, 0, 0, 9,   0, 0, 0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(screens[1], (std::vector<uint8_t>{3, 1, 0, 1, 3})) << "no link on a screen without ids: id 0";
    // A screen whose names take every id up to the largest numbers them from 1, leaving 0 free.
    const auto full = encodeLayoutScreens(
        json::parse(
            R"([ { "records": [ { "item": { "name": "i", "text": "t" } }, { "text": { "name": "t" } } ] } ])"),
        "layouts");
    EXPECT_EQ(full[0][1], 1);
    // Byte 10 is the item's text, the id given to "t". Had the numbering begun at 0, the 0 here
    // would point back at "i" itself.
    EXPECT_EQ(full[0][9], 0) << "the item's missing next";
    EXPECT_EQ(full[0][10], 2);
}

TEST(LayoutWriterTest, WhatTheGameCannotUseIsRefusedNamingTheRecord) {
    // The numeric cases sit on or past a limit: 256 and 16 are the first values too large for
    // their fields. In the "link" case the name does exist, but on screen 0, which shows that
    // names are looked up within one screen.
    const struct {
        const char* screens;
        const char* message;
    } cases[] = {
        {R"([ { "records": [ { "button": {} } ] } ])", "screen 0, record 0: unknown record type \"button\""},
        {R"([ { "records": [ { "text": { "colour": 1 } } ] } ])",
         "record 0 (text): unknown field \"colour\""},
        {R"([ { "records": [ { "text": { "text": 256 } } ] } ])", "\"text\" is 256, outside 0..255"},
        {R"([ { "records": [ { "frame": { "x": 40000 } } ] } ])", "\"x\" is 40000, outside -32768..32767"},
        {R"([ { "records": [ { "text": { "list": 16 } } ] } ])", "\"list\" is 16, outside 0..15"},
        {R"([ { "records": [ { "text": { "name": "a" } } ] }, { "records": [ { "text": { "link": "a" } } ] } ])",
         "screen 1, record 0 (text): \"link\" names \"a\", which the screen does not have"},
        {R"([ {"records": []}, { "records": [ { "touch": { "slot": 12 } } ] } ])",
         "screen 1, record 0 (touch): touch slot 12 is outside the table of screen 1"},
        {R"([ { "records": [ { "text": { "name": "a" } } ] }, {"records": []},
              { "records": [ { "selection": { "kind": 0, "trigger": 2 } } ] }, {"records": []},
              { "records": [ { "touch": { "slot": 4 } } ] } ])",
         "touch slot 4 is outside the table of screen 4"},
        {R"([ {"records": []}, { "records": [ { "item": {} }, { "text": {} }, { "item": {} } ] } ])",
         "screen 1: the items of the main list must follow one another"},
        {R"([ { "records": [ { "text": { "name": "a" } } ] }, {"records": []},
              { "records": [ { "selection": { "kind": 0, "trigger": 1 } } ] } ])",
         "screen 2: a page the menu opens needs a back selection (kind 0, trigger 2)"},
    };
    for (const auto& c : cases) {
        const std::string message = refusal(c.screens);
        // A substring match, because some rows give only the tail of the message and leave out the
        // screen or the record.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.screens << "\n -> " << message;
    }
    // The accepted counterpart of the slot 4 case above, with the same screens before it. Screen 2
    // carries the back selection (kind 0, trigger 2), without which the layout would be refused
    // before its slots mattered.
    EXPECT_EQ(refusal(R"([ { "records": [ { "text": { "name": "a" } } ] }, {"records": []},
        { "records": [ { "selection": { "kind": 0, "trigger": 2 } } ] }, {"records": []},
        { "records": [ { "touch": { "slot": 255 } }, { "touch": { "slot": 128 } }, { "touch": { "slot": 3 } } ] } ])"),
              "")
        << "screen 4 takes the softkey slots";
}

// kelvra_qvga's loader knows kinds 0 to 8: a touch record in its pack is refused, naming where it stands;
// kelvra_vga's pack takes the same screens.
TEST(LayoutWriterTest, KelvraQvgasLayoutsHoldNoTouchRecords) {
    // The touch record stands behind an empty screen and a frame record, so the screen and record
    // numbers in the message are both 1 and have to be counted.
    const json screens = json::parse(R"([ {"records": []},
        { "records": [ { "frame": { "frame": 61 } }, { "touch": { "slot": 1 } } ] } ])");
    // Encoded first without a numbering argument, so the refusal below can come only from
    // PoolNumbering::qvga.
    EXPECT_EQ(encodeLayoutScreens(screens, "layouts").size(), 2u);
    std::string message;
    try {
        encodeLayoutScreens(screens, "layouts", PoolNumbering::qvga);
    } catch (const LayoutError& error) {
        message = error.what();
    }
    // If nothing was thrown, the message is still empty and this search fails too.
    EXPECT_NE(
        message.find("layouts: screen 1, record 1 (touch): kelvra_qvga's layouts hold no touch records"),
        std::string::npos)
        << message;
    // A frame record alone passes under the same numbering, so it is the touch record that is
    // refused and not the whole pack.
    EXPECT_EQ(encodeLayoutScreens(json::parse(R"([ { "records": [ { "frame": { "frame": 61 } } ] } ])"),
                                  "layouts", PoolNumbering::qvga)
                  .size(),
              1u);
}

} // namespace
} // namespace kelvra::tools
