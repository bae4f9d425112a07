#pragma once
// The game data archive "data.bar" in the data folder: every resource the program opens by name (the
// string pool "constants.bin", "app.jad", the resource packs) is an entry of it.
//
// Format, big-endian: s16 entry count N, then N index records (u16 name length, the name in modified
// UTF-8, s32 offset of the entry's first byte from the start of the file, s32 size), then the data.
//
// The index is read once, by the first lookup, and kept for the whole run in the static block; a
// lookup never touches the file system, and opening an entry opens the archive afresh, so any number of
// entries may be open at once.
//
// Damage is contained: a missing archive, or an index cut short, prints one diagnostic naming the
// device path and the disk path; the records read before the cut stay usable and no reload is tried.
// An entry whose data lies outside the file keeps its slot (so the first match still wins) but opens
// as null with a diagnostic.
#include <cstdint>
#include <string>

namespace kelvra {

class String;
class javax_microedition_io_ResourceInputStream;

// Reads the index into the static block.
void ResourceArchiveLoadIndex();
// The stream over the first entry whose name equals the name less one leading '/', ignoring the case
// of ASCII letters; null when there is none, when the entry is damaged or when the archive cannot be
// opened. Loads the index on first use.
javax_microedition_io_ResourceInputStream* ResourceArchiveOpenEntry(String* name);
// Forgets the index, so the next lookup reads it again (for tests).
void ResourceArchiveReset();
// "<device path> (<disk path>)" of the archive, for diagnostics.
std::string ResourceArchiveLocation();
// The disk folder that holds the archive (where the data builder writes the data set); "?" when the
// device path maps to none.
std::string ResourceArchiveDiskFolder();

} // namespace kelvra
