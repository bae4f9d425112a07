#pragma once
// The static initialiser: fills the static block once at start-up, before any game code runs, in a
// fixed order, because later initialisers read what earlier ones set:
//
//   1. clear the block;
//   2. take the running program's class records, and install the object factory and the library's
//      seams in the runtime (the image resource reader);
//   3. load the string pool from "/constants.bin" (LoadStringConstants);
//   4. fill the static root table;
//   5. the class initialisers with the constants they set in between:
//      the screen constants (tile size, picture width and height, a copy of the picture size);
//      the world's constant tables (hook); one field zeroed; the game library's initialiser (hook);
//      the entities' constant tables (hook); the first screen-layout constants; System and Boolean;
//      the two saved-game sizes (from the length of the world's per-level table); further layout
//      constants; the sprite initialiser (hook); the sound channel and tile-layer defaults (hooks); the
//      picture size once more; Runtime.
//
// The hooks belong to the game library and the game; a hook that is not filled does nothing.
#include <cstdint>
#include <string>

namespace kelvra {

class Array;

struct StaticInitHooks {
    // The game's picture and tile size, from which the screen constants derive.
    int32_t pictureWidth = 640;
    int32_t pictureHeight = 480;
    int32_t tileSize = 32;
    // The world subsystem's constant tables.
    void (*worldConstantTables)() = nullptr;
    // The per-level table those created: its length sizes the saved game. Null (or no hook) leaves the
    // two sizes 0.
    Array* (*perLevelTable)() = nullptr;
    // The game library's static initialiser.
    void (*libraryStaticInit)() = nullptr;
    // The entities subsystem's constant tables.
    void (*entityConstantTables)() = nullptr;
    // The sprite class's static initialiser.
    void (*spriteStaticInit)() = nullptr;
    // The sound channels' values (40, the channel count 16, a flag cleared) and the tile layers'
    // defaults.
    void (*soundChannelDefaults)() = nullptr;
    void (*tileLayerDefaults)() = nullptr;
};

// The hooks the next StaticInitialiser runs; fill them before start-up.
StaticInitHooks& staticInitHooks();

struct StaticInitResult {
    bool ok = false;
    // Why start-up must stop (also printed); empty when ok.
    std::string message;
    explicit operator bool() const { return ok; }
};

// Fills the block. When the string pool cannot be loaded the result says so and nothing after step 3
// runs: the program must not go on without its pool.
StaticInitResult StaticInitialiser();
// Empty when the game data archive's app.jad names the running program or no program; otherwise the
// one-line message that stops the start.
std::string DataSetProgramMismatch();

// Step 3: reads "/constants.bin" through the resource lookup into a new pool array; every pooled String
// is made never collectable. On failure the pool stays unset and *failure (when given) says why.
bool LoadStringConstants(std::string* failure = nullptr);

} // namespace kelvra
