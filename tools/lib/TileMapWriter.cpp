/*
 * Turns a JSON tile map source into a pack with three entries for each layer. The entry builder
 * reads and parses the file, has each layer turned into flat row-major arrays and checked, then
 * appends the layers in order to one PackWriter and builds it under the manifest's name. Errors
 * come out as TileMapError, with the path and layer put in front while the JSON is being read. The
 * encoders check their layer again, so layers built directly in code must meet the same limits.
 */
#include "tools/lib/TileMapWriter.h"

#include <fstream>
#include <iterator>
#include <map>

#include "tools/lib/PackWriter.h"

namespace kelvra::tools {

namespace {

using Json = nlohmann::json;

std::string str(int64_t v) {
    return std::to_string(v);
}

// Low byte first: 300 is written as 2C 01. Bits above the low sixteen are dropped.
void putLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

int sideOf(const Json& value, const char* name, const std::string& where) {
    // The type test comes first because get throws the JSON library's own error on a string or
    // array. Comparing as 64-bit keeps an oversized number from being cut down to a valid int.
    if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > kTileMaxSide)
        throw TileMapError(where + ": \"" + name + "\" must be an integer 1.." + str(kTileMaxSide));
    return value.get<int>();
}

int valueIn(const Json& value, int low, int high, const char* what, const std::string& where) {
    if (!value.is_number_integer() || value.get<int64_t>() < low || value.get<int64_t>() > high)
        throw TileMapError(where + ": " + what + " " + value.dump() + " is not an integer " + str(low) +
                           ".." + str(high));
    return value.get<int>();
}

// rows x columns numbers given as an array of row arrays.
std::vector<int> numberGrid(const Json& list, int columns, int rows, int low, int high, const char* what,
                            const std::string& where) {
    if (!list.is_array()) throw TileMapError(where + ": " + what + "s must be an array of rows");
    if (list.size() != size_t(rows))
        throw TileMapError(where + ": " + str(int64_t(list.size())) + " rows of " + what +
                           "s, but \"rows\" is " + str(rows));
    std::vector<int> values;
    // Done after the row count has been matched to the list, so the reserved size fits what the
    // source holds.
    values.reserve(size_t(columns) * size_t(rows));
    for (size_t r = 0; r < list.size(); ++r) {
        const std::string at = where + ": row " + str(int64_t(r));
        const Json& row = list[r];
        if (!row.is_array()) throw TileMapError(at + " must be an array of " + what + "s");
        if (row.size() != size_t(columns))
            throw TileMapError(at + " holds " + str(int64_t(row.size())) + " " + what +
                               "s, but \"columns\" is " + str(columns));
        for (const Json& v : row)
            values.push_back(valueIn(v, low, high, what, at));
    }
    return values;
}

// Rows given as strings, one character per cell, each looked up in `legend`.
std::vector<int> textGrid(const Json& list, int columns, const std::map<char, int>& legend, const char* what,
                          const char* known, const std::string& where) {
    std::vector<int> values;
    for (size_t r = 0; r < list.size(); ++r) {
        const std::string at = where + ": row " + str(int64_t(r));
        if (!list[r].is_string()) throw TileMapError(at + " must be a string");
        // Borrows the string inside the JSON value instead of copying it. Its size counts bytes,
        // so a multi-byte UTF-8 character would count as several cells.
        const std::string& text = list[r].get_ref<const std::string&>();
        if (text.size() != size_t(columns))
            throw TileMapError(at + " holds " + str(int64_t(text.size())) + " " + what +
                               "s, but \"columns\" is " + str(columns));
        for (size_t c = 0; c < text.size(); ++c) {
            const auto it = legend.find(text[c]);
            if (it == legend.end()) {
                // Printable characters are quoted and others shown by number, so the message stays
                // readable. The cast keeps bytes above 0x7F from turning negative.
                const auto byte = static_cast<unsigned char>(text[c]);
                const std::string shown =
                    byte >= 0x20 && byte < 0x7F ? "'" + std::string(1, text[c]) + "'" : "byte " + str(byte);
                throw TileMapError(at + ", column " + str(int64_t(c)) + ": " + shown + " is not " + known);
            }
            values.push_back(it->second);
        }
    }
    return values;
}

TileLayerSource parseLayer(const Json& item, const std::string& where) {
    if (!item.is_object()) throw TileMapError(where + " must be a JSON object");
    // A misspelt optional key such as "flag" is thus an error instead of a layer that quietly
    // loses its flags.
    for (const auto& [key, value] : item.items())
        if (key != "columns" && key != "rows" && key != "cells" && key != "legend" && key != "flags")
            throw TileMapError(where + ": unknown key \"" + key + "\"");
    TileLayerSource layer;
    if (!item.contains("columns")) throw TileMapError(where + ": \"columns\" is missing");
    layer.columns = sideOf(item["columns"], "columns", where);
    if (!item.contains("rows")) throw TileMapError(where + ": \"rows\" is missing");
    // Has two meanings: a number when "cells" is present, otherwise the array of text rows itself.
    const Json& rows = item["rows"];

    if (item.contains("cells")) {
        // With numeric cells a legend would have no effect, so it is refused rather than ignored.
        if (item.contains("legend"))
            throw TileMapError(where + ": \"legend\" goes with rows of text, not \"cells\"");
        layer.rows = sideOf(rows, "rows", where);
        layer.cells =
            numberGrid(item["cells"], layer.columns, layer.rows, kTileEmptyCell, kTileMaxCell, "cell", where);
    } else {
        if (!rows.is_array())
            throw TileMapError(where + ": a layer needs \"cells\", or \"rows\" as an array of strings with a "
                                       "\"legend\"");
        if (!item.contains("legend") || !item["legend"].is_object())
            throw TileMapError(where + ": rows of text need a \"legend\" object");
        std::map<char, int> legend;
        for (const auto& [key, value] : item["legend"].items()) {
            // Text rows are looked up byte by byte, so a longer key could never match.
            if (key.size() != 1 || static_cast<unsigned char>(key[0]) < 0x20 ||
                static_cast<unsigned char>(key[0]) >= 0x7F)
                throw TileMapError(where + ": legend key \"" + key +
                                   "\" must be one printable ASCII character");
            legend[key[0]] =
                valueIn(value, kTileEmptyCell, kTileMaxCell, "cell", where + ": legend \"" + key + "\"");
        }
        // The height is the number of strings. Wrapping it as JSON sends it through the same
        // 1..32767 test, so an empty list gives 0 and is refused.
        layer.rows = sideOf(Json(int64_t(rows.size())), "rows", where);
        layer.cells = textGrid(rows, layer.columns, legend, "cell", "in the legend", where);
    }

    if (item.contains("flags")) {
        const Json& flags = item["flags"];
        if (!flags.is_array()) throw TileMapError(where + ": \"flags\" must be an array of rows");
        // The first element picks the form, and the grid function then rejects a row of the other
        // kind. An empty list goes to numberGrid, which fails it for having 0 rows.
        if (!flags.empty() && flags[0].is_string()) {
            if (flags.size() != size_t(layer.rows))
                throw TileMapError(where + ": " + str(int64_t(flags.size())) +
                                   " rows of flags, but the map has " + str(layer.rows));
            // '.' and '0' mean the same, so "..12.3" gives 0, 0, 1, 2, 0, 3.
            const std::map<char, int> digits = {{'.', 0}, {'0', 0}, {'1', 1}, {'2', 2}, {'3', 3}};
            layer.flags =
                textGrid(flags, layer.columns, digits, "flag", "a flag digit 0..3 or '.'", where + ": flags");
        } else {
            layer.flags =
                numberGrid(flags, layer.columns, layer.rows, 0, kTileMaxFlags, "flag", where + ": flags");
        }
    }
    return layer;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TileMapError("cannot open " + path.string());
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw TileMapError("cannot read " + path.string());
    return text;
}

} // namespace

void checkTileLayer(const TileLayerSource& layer) {
    if (layer.columns < 1 || layer.columns > kTileMaxSide || layer.rows < 1 || layer.rows > kTileMaxSide)
        throw TileMapError("a layer of " + str(layer.columns) + " x " + str(layer.rows) +
                           " cells: both sides must be 1.." + str(kTileMaxSide));
    // Multiplied as size_t; the largest layer has 32767 * 32767 = 1073676289 cells.
    const size_t count = size_t(layer.columns) * size_t(layer.rows);
    if (layer.cells.size() != count)
        throw TileMapError("a layer of " + str(layer.columns) + " x " + str(layer.rows) + " cells holds " +
                           str(int64_t(layer.cells.size())) + " cells");
    // No flags at all is valid and means no flag map, but a partly filled list is not.
    if (!layer.flags.empty() && layer.flags.size() != count)
        throw TileMapError("a layer of " + str(layer.columns) + " x " + str(layer.rows) + " cells holds " +
                           str(int64_t(layer.flags.size())) + " flags");
    // Both lists can be indexed up to count because their sizes were matched above.
    for (size_t i = 0; i < count; ++i) {
        if (layer.cells[i] < kTileEmptyCell || layer.cells[i] > kTileMaxCell)
            throw TileMapError("cell " + str(int64_t(i)) + " is " + str(layer.cells[i]) + ", not -1.." +
                               str(kTileMaxCell));
        if (!layer.flags.empty() && (layer.flags[i] < 0 || layer.flags[i] > kTileMaxFlags))
            throw TileMapError("the flags of cell " + str(int64_t(i)) + " are " + str(layer.flags[i]) +
                               ", not 0.." + str(kTileMaxFlags));
    }
}

std::vector<uint8_t> encodeTileLayerHeader(const TileLayerSource& layer) {
    checkTileLayer(layer);
    std::vector<uint8_t> out;
    // The check caps each side at 0x7FFF, so the top bit stays clear and a signed read of the high
    // byte gives the same value.
    putLe16(out, uint32_t(layer.columns));
    putLe16(out, uint32_t(layer.rows));
    return out;
}

std::vector<uint8_t> encodeTileCells(const TileLayerSource& layer) {
    checkTileLayer(layer);
    std::vector<uint8_t> out;
    out.reserve(layer.cells.size() * 2);
    // The mask turns -1 into 0xFFFF. The highest real cell is 0xFFFE, so the empty mark never
    // clashes with one.
    for (int cell : layer.cells)
        putLe16(out, uint32_t(cell) & 0xFFFF);
    return out;
}

std::vector<uint8_t> encodeTileFlags(const TileLayerSource& layer) {
    checkTileLayer(layer);
    // Flags are 0..3 after the check, so each int fits its byte. A layer without flags gives an
    // empty result.
    return {layer.flags.begin(), layer.flags.end()};
}

void addTileLayer(PackWriter& writer, const TileLayerSource& layer) {
    // The entries must go in as header, cells, flags. The header is encoded, and the layer
    // checked, before anything is added, so a bad layer throws with the writer untouched.
    writer.addStored(encodeTileLayerHeader(layer));
    writer.addStored(encodeTileCells(layer));
    if (layer.flags.empty())
        writer.addEmpty();
    else
        writer.addStored(encodeTileFlags(layer));
}

std::vector<TileLayerSource> parseTileMap(const Json& source, const std::string& where) {
    // The order of the tests matters: reading a key of a const JSON object is only valid once
    // contains has confirmed it.
    if (!source.is_object() || !source.contains("layers") || !source["layers"].is_array())
        throw TileMapError(where + ": a tile map source is an object with a \"layers\" array");
    for (const auto& [key, value] : source.items())
        if (key != "layers") throw TileMapError(where + ": unknown key \"" + key + "\"");
    const Json& list = source["layers"];
    if (list.empty()) throw TileMapError(where + ": a tile map needs at least one layer");
    std::vector<TileLayerSource> layers;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = where + ": layer " + str(int64_t(i));
        layers.push_back(parseLayer(list[i], at));
        // checkTileLayer knows neither file nor layer, so its message is thrown again with both in
        // front.
        try {
            checkTileLayer(layers.back());
        } catch (const TileMapError& error) {
            throw TileMapError(at + ": " + error.what());
        }
    }
    return layers;
}

std::vector<BuiltEntry> tileMapKind(const ManifestEntry& entry) {
    const std::string where = entry.source.string();
    Json source;
    try {
        // Parsing is asked to throw on bad input. Only parse errors are caught below, so the
        // TileMapError for a file that cannot be read passes through unchanged.
        source = Json::parse(readFile(entry.source), nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& error) {
        throw TileMapError(where + ": not valid JSON: " + error.what());
    }
    PackWriter writer;
    for (const auto& layer : parseTileMap(source, where))
        addTileLayer(writer, layer);
    // One sub-file: the separator is never used.
    return writer.build(entry.name, u"");
}

} // namespace kelvra::tools
