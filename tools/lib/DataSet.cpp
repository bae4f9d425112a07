/*
 * Turns a JSON manifest into archive entries. Each listed object becomes a ManifestEntry, is
 * merged with the settings of its program, and goes to the function registered for its kind, whose
 * named byte blocks are added to the archive in manifest order. The "program" setting steers both
 * the merge and the numbering, so buildSampleDataSet sets it before any entry is built. Building
 * happens in memory; writeTo puts the archive on disk.
 */
#include "tools/lib/DataSet.h"

#include "tools/lib/LayoutWriter.h"
#include "tools/lib/LevelSetWriter.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/SoundPackWriter.h"
#include "tools/lib/SpriteFontRender.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/StringPoolTable.h"
#include "tools/lib/TileMapWriter.h"

#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace kelvra::tools {
namespace {

// Binary mode keeps line ends as they are, which the "file" kind needs to store its source
// unchanged.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataSetError("cannot open " + path.string());
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw DataSetError("cannot read " + path.string());
    return text;
}

std::vector<uint8_t> toBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<BuiltEntry> fileKind(const ManifestEntry& entry) {
    return {{entry.name, toBytes(readFile(entry.source))}};
}

std::vector<BuiltEntry> stringPoolKind(const ManifestEntry& entry) {
    return {{entry.name, writeConstantsBin(loadStringPoolTable(entry.source), programOf(entry))}};
}

// The parser is called for its checks and to look for the reserved key. The stored text is the
// source itself, not rebuilt from the pairs, so its spacing and line ends survive.
std::vector<BuiltEntry> propertiesKind(const ManifestEntry& entry) {
    std::string text = readFile(entry.source);
    for (const auto& [key, value] : parsePropertyFile(text, entry.source.string()))
        if (key == kProgramProperty)
            throw DataSetError(entry.source.string() + ": \"" + key + "\" is the builder's to write");
    // Without this newline the program line would run into the last property and become part of
    // its value. An empty source gets the program line alone.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += std::string(kProgramProperty) + ": " + programName(programOf(entry)) + "\n";
    return {{entry.name, toBytes(text)}};
}

// The game trims with String.trim: every unit up to ' ' counts as blank.
std::string_view trimmed(std::string_view text) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and count
    // as blank.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// The result refers into the object, so it is valid only while that JSON value lives unchanged.
const std::string& requiredString(const nlohmann::json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) throw DataSetError(where + ": \"" + key + "\" is missing");
    if (!it->is_string()) throw DataSetError(where + ": \"" + key + "\" must be a string");
    return it->get_ref<const std::string&>();
}

} // namespace

// An entry without an object for its program comes back as it was. Otherwise that object's keys
// are laid over a copy one by one; a nested value replaces the shared one whole and is not merged
// with it.
ManifestEntry programEntry(const ManifestEntry& entry) {
    const char* program = programName(programOf(entry));
    const auto own = entry.settings.find(program);
    if (own == entry.settings.end()) return entry;
    if (!own->is_object())
        throw DataSetError(std::string("\"") + program + "\" must be an object of settings");
    ManifestEntry out = entry;
    // The entry does not store the manifest's folder, so it is recovered by going up one parent
    // for each part of the relative source. With "data/layouts/vga/a.json" made from
    // "layouts/vga/a.json", three steps lead back to "data". This needs settings["source"] to be
    // the text that entry.source was built from.
    std::filesystem::path folder = entry.source;
    for (const auto& part : std::filesystem::path(entry.settings.value("source", std::string())))
        if (!part.empty()) folder = folder.parent_path();
    for (const auto& [key, value] : own->items()) {
        // name and kind were copied into fields when the manifest was parsed, so setting them here
        // would leave those fields unchanged. A new "program" would contradict the choice of this
        // very object, and a "kelvra_" key would nest one program's settings inside another's.
        if (key == "name" || key == "kind" || key == "program" || key.starts_with("kelvra_"))
            throw DataSetError(std::string("\"") + program + "\" cannot set \"" + key + "\"");
        if (key == "source") {
            // An absolute path is refused because joining it to the folder would discard the
            // folder.
            if (!value.is_string() || value.get<std::string>().empty() ||
                std::filesystem::path(value.get<std::string>()).is_absolute())
                throw DataSetError(std::string("\"") + program +
                                   "\": \"source\" must be a path relative to the manifest");
            out.source = folder / value.get<std::string>();
        }
        // "source" is stored here too, which keeps the text in step with out.source, so a second
        // pass through this function finds the same folder.
        out.settings[key] = value;
    }
    return out;
}

const EntryKinds& builtinEntryKinds() {
    // Built on the first call and kept until the program ends, so the returned reference can serve
    // as a default argument. A kind must be listed here before a manifest can use it by default.
    static const EntryKinds kinds = {
        {"file", fileKind},          {"string-pool", stringPoolKind}, {"properties", propertiesKind},
        {"pack", packKind},          {"text-pack", textPackKind},     {"byte-strings", byteStringsKind},
        {"sprite", spriteKind},      {"sprite-font", spriteFontKind}, {"font-pack", fontPackKind},
        {"tile-map", tileMapKind},   {"sound-pack", soundPackKind},   {"layout", layoutKind},
        {"level-set", levelSetKind},
    };
    return kinds;
}

std::vector<ManifestEntry> parseManifest(std::string_view json, const std::filesystem::path& baseFolder,
                                         std::string_view sourceName) {
    const std::string source(sourceName);
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(json, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& error) {
        throw DataSetError(source + ": not valid JSON: " + error.what());
    }
    if (!document.is_object()) throw DataSetError(source + ": the manifest must be a JSON object");
    // A misspelt top-level key is an error, while unknown keys inside an entry are kept as
    // settings for its kind to read.
    for (const auto& [key, value] : document.items())
        if (key != "entries") throw DataSetError(source + ": unknown key \"" + key + "\"");
    const auto list = document.find("entries");
    if (list == document.end() || !list->is_array())
        throw DataSetError(source + ": \"entries\" must be an array of entries");

    std::vector<ManifestEntry> entries;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& item = (*list)[i];
        const std::string where = source + ": entry " + std::to_string(i);
        if (!item.is_object()) throw DataSetError(where + " must be a JSON object");
        ManifestEntry entry;
        entry.name = requiredString(item, "name", where);
        entry.kind = requiredString(item, "kind", where);
        const std::filesystem::path relative = requiredString(item, "source", where);
        // Absolute paths would tie the data set to one machine.
        if (relative.empty() || relative.is_absolute())
            throw DataSetError(where + " ('" + entry.name +
                               "'): \"source\" must be a path relative to the manifest");
        entry.source = baseFolder / relative;
        // The whole object is kept, "source" included, because programEntry counts the parts of
        // that text.
        entry.settings = item;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ManifestEntry> loadManifest(const std::filesystem::path& manifestFile) {
    return parseManifest(readFile(manifestFile), manifestFile.parent_path(), manifestFile.string());
}

// Works line by line on views into the text and copies keys and values only when storing them.
// Line numbers in messages start at 1.
std::vector<std::pair<std::string, std::string>> parsePropertyFile(std::string_view text,
                                                                   std::string_view sourceName) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::set<std::string, std::less<>> keys;
    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        ++lineNumber;
        // A last line without '\n' ends at the end of the text. "A: 1\n" gives one line, since pos
        // then equals the size, but "A: 1\n\n" gives a second, empty line, which is refused for
        // having no colon.
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        // One '\r' is dropped; a further one counts as a control byte and is refused below.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::string where = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": ";
        for (char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t') || byte > 0x7E)
                throw DataSetError(where + "only printable ASCII and tabs may stand in a property file");
        }
        // Only the first colon splits, so "Link: a:b" gives the value "a:b". The value may be
        // empty, the key may not.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            throw DataSetError(where + "every line must read \"Key: Value\" (blank lines included)");
        const std::string_view key = trimmed(line.substr(0, colon));
        if (key.empty()) throw DataSetError(where + "the key before ':' is empty");
        // Keys are compared after trimming and with case kept: " A" repeats "A", but "a" does not.
        if (!keys.insert(std::string(key)).second)
            throw DataSetError(where + "the key \"" + std::string(key) + "\" is already set above");
        pairs.emplace_back(key, trimmed(line.substr(colon + 1)));
    }
    return pairs;
}

void DataSet::add(std::string_view name, std::vector<uint8_t> data) {
    archive_.add(name, std::move(data));
}

void DataSet::addManifest(const std::filesystem::path& manifestFile, const EntryKinds& kinds) {
    addManifestEntries(loadManifest(manifestFile), manifestFile.string(), kinds);
}

// Entries are added as they are built, so when one throws, those before it stay in the archive.
// Positions in messages count from 0.
void DataSet::addManifestEntries(const std::vector<ManifestEntry>& entries, std::string_view sourceName,
                                 const EntryKinds& kinds) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        const std::string where =
            std::string(sourceName) + ": entry " + std::to_string(i) + " ('" + entry.name + "'): ";
        const auto kind = kinds.find(entry.kind);
        if (kind == kinds.end()) {
            std::string known;
            for (const auto& [name, make] : kinds)
                known += (known.empty() ? "" : ", ") + name;
            throw DataSetError(where + "unknown kind \"" + entry.kind + "\" (known: " + known + ")");
        }
        // The settings merge, the kind and the archive can each throw a different type. Catching
        // them together gives a DataSetError that names the entry, for example when the archive
        // refuses a duplicate name.
        try {
            for (auto& built : kind->second(programEntry(entry)))
                archive_.add(built.name, std::move(built.data));
        } catch (const std::exception& error) {
            throw DataSetError(where + error.what());
        }
    }
}

std::filesystem::path DataSet::writeTo(const std::filesystem::path& folder) const {
    std::error_code error;
    // A folder that already exists is not an error here. Failures of the archive write below keep
    // their own exception type.
    std::filesystem::create_directories(folder, error);
    if (error) throw DataSetError("cannot create the folder " + folder.string() + ": " + error.message());
    const auto file = folder / kArchiveFileName;
    archive_.write(file);
    return file;
}

std::filesystem::path sampleManifestPath(const std::filesystem::path& sourceTree) {
    return sourceTree / "data" / "dataset.json";
}

// A missing setting means vga. A value that is not a string equals neither name and so ends in the
// throw.
PoolNumbering programOf(const ManifestEntry& entry) {
    const auto it = entry.settings.find("program");
    if (it == entry.settings.end()) return PoolNumbering::vga;
    if (*it == programName(PoolNumbering::vga)) return PoolNumbering::vga;
    if (*it == programName(PoolNumbering::qvga)) return PoolNumbering::qvga;
    throw DataSetError("\"program\" must be \"kelvra_vga\" or \"kelvra_qvga\"");
}

// These names are also the keys of the per-program objects in a manifest, so changing one here
// means changing the manifests too.
const char* programName(PoolNumbering program) {
    return program == PoolNumbering::qvga ? "kelvra_qvga" : "kelvra_vga";
}

DataSet buildSampleDataSet(const std::filesystem::path& sourceTree, PoolNumbering program) {
    const auto manifest = sampleManifestPath(sourceTree);
    auto entries = loadManifest(manifest);
    // Overrides any "program" the manifest gives, in the loaded copy only. It must come before
    // addManifestEntries, where programEntry uses the value to pick the object to merge.
    for (auto& entry : entries)
        entry.settings["program"] = programName(program);
    DataSet dataSet;
    dataSet.addManifestEntries(entries, manifest.string());
    return dataSet;
}

} // namespace kelvra::tools
