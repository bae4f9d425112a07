#pragma once
// What the game library does differently in each program, one row per program, picked by the running
// program. The layers below know only which program runs; these values are the library's own.
#include <cstdint>

namespace kelvra {

struct LibraryValues {
    // The paint clip's size until the canvas reports its own.
    int32_t clipStartWidth;
    int32_t clipStartHeight;
    // Ints in each of the two scratch pixel buffers, and so the largest region or module they take.
    int32_t scratchInts;
    // Tile cells are rounded down to powers of two and positions turned into cells by shifts (which round
    // toward minus infinity); otherwise the given sizes are kept and positions divided.
    bool tileCellsByShift;
    // The translucent fill draws a kept pixel row (one draw when small, 16 x 16 tiles otherwise); otherwise
    // it draws a 16 x 16 image of the colour.
    bool fillFromPixels;
    // The master volume reaches the channel Players; otherwise it is only stored.
    bool masterVolumeApplied;
    // The sound channel set-up starts a worker thread; otherwise the per-frame step runs the queue.
    bool soundWorker;
    // The game sounds are raw data with one Player at a time; otherwise one ready Player per id.
    bool rawGameSounds;
    // The synchronized static wrappers print their notice before and after the call.
    bool syncWrapperNotice;
};

const LibraryValues& vgaLibraryValues();
const LibraryValues& qvgaLibraryValues();
// The running program's row.
const LibraryValues& libraryValues();

} // namespace kelvra
