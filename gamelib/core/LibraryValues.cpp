/*
 * Holds one constant row of settings for each program and hands out the row of the program that is
 * running. A row is built on the first call for it and lives until the process ends, so callers
 * may keep the reference.
 */
#include "gamelib/core/LibraryValues.h"

#include "runtime/platform/Variant.h"

namespace kelvra {

const LibraryValues& vgaLibraryValues() {
    static const LibraryValues v{.clipStartWidth = 240,
                                 .clipStartHeight = 320,
                                 .scratchInts = 8192,
                                 .tileCellsByShift = false,
                                 .fillFromPixels = false,
                                 .masterVolumeApplied = false,
                                 .soundWorker = false,
                                 .rawGameSounds = false,
                                 .syncWrapperNotice = true};
    return v;
}

const LibraryValues& qvgaLibraryValues() {
    static const LibraryValues v{.clipStartWidth = 320,
                                 .clipStartHeight = 240,
                                 .scratchInts = 28192,
                                 .tileCellsByShift = true,
                                 .fillFromPixels = true,
                                 .masterVolumeApplied = true,
                                 .soundWorker = true,
                                 .rawGameSounds = true,
                                 .syncWrapperNotice = false};
    return v;
}

const LibraryValues& libraryValues() {
    // Any id other than qvga gets the vga row, so a further program with its own values needs a
    // case here.
    return currentVariant().id == ProgramId::qvga ? qvgaLibraryValues() : vgaLibraryValues();
}

} // namespace kelvra
