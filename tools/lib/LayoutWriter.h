#pragma once
// The layout pack for the data builder: one pack entry per interface screen, each a run of fixed-length
// records, from readable JSON.
//
// A "layout" source lists the screens in order, each a file (relative to the source) or an object:
//   { "screens": [ "title.json", { "records": [] }, ... ] }
// A screen is { "records": [ RECORD, ... ] }; a record is an object with one key, its type, holding its
// fields by name:
//   text       name x y width height text font anchor flags link list palette highlight scroll
//   frame      name x y frame
//   anim       name x y animation
//   selection  kind link trigger target
//   selector   name x y animation previous next
//   rect       x y width height
//   progress   x y animation
//   item       name x y state animation next text
//   number     name x y width height value link font anchor flags digits
//   touch      name x y width height slot
// Fields left out are 0; links (link, next, text) name a record of the same screen and are "no link"
// when left out. Names are numbered per screen from 0 in order of first appearance (a repeated name is the
// same id: links reach its last record, as the game reads them); unnamed records take ids from 127 down.
// A missing link is written as the lowest id that no record of its screen carries and never above the
// largest id of the pack (a screen whose names leave no such id has them numbered from 1).
//
// Refused, naming the screen and record: an unknown type or field, a value out of its field's range, a
// link to a name the screen does not have, a touch slot outside its screen's table, items of screen 1 that
// do not follow one another, a page screen the menu opens (2, 6, 7, 8, 11) without a back selection
// (kind 0, trigger 2), and any touch record in kelvra_qvga's layouts (its loader reads kinds 0 to 8).
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/lib/DataSet.h"

namespace kelvra::tools {

class LayoutError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The entries of the screens (an array of screen objects, files already read) for a program. Throws
// LayoutError.
std::vector<std::vector<uint8_t>> encodeLayoutScreens(const nlohmann::json& screens, const std::string& where,
                                                      PoolNumbering program = PoolNumbering::vga);
// The screens of a source file, its screen files read relative to it.
std::vector<std::vector<uint8_t>> loadLayoutScreens(const std::filesystem::path& source,
                                                    PoolNumbering program = PoolNumbering::vga);

// The "layout" entry kind: a pack of one stored entry per screen.
std::vector<BuiltEntry> layoutKind(const ManifestEntry& entry);

} // namespace kelvra::tools
