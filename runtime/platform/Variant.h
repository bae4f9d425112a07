#pragma once
// What differs between kelvra_vga and kelvra_qvga, as one record the whole system reads.
#include <cstddef>
#include <cstdint>

#include "runtime/media/PlayerFactory.h"
#include "runtime/vm/ClassLayout.h"

namespace kelvra {

// Which program: the key of its string-pool and text numbering, its data set and the value tables the
// layers above keep for it (each layer owns its own tables and picks a row by this).
enum class ProgramId : uint8_t { vga, qvga };

struct Variant {
    const char* program; // "kelvra_vga" or "kelvra_qvga"
    ProgramId id;
    int32_t screenWidth; // the logical screen
    int32_t screenHeight;
    const ClassLayout& (*classLayout)();
    bool threadObjectsCollectable; // the threaded program never collects Thread objects
    bool multithreaded;            // the single-threaded program runs the game on the GUI thread
    // The single-threaded program checks the runtime's arguments itself and follows every check report
    // with the method-name stack, also for the checks the other program reports with the message alone.
    bool runtimeArgumentChecks;
    // The game's own picture, which every frame is drawn into before it reaches the screen: 640 x 480
    // landscape in kelvra_vga (turned a quarter turn onto the portrait screen), the screen itself in
    // kelvra_qvga.
    int32_t pictureWidth;
    int32_t pictureHeight;
    // The map tile of the game's picture, which start-up gives the tile static: 32 in kelvra_vga (its
    // play mode 1 sets 20 while it runs); 16 in kelvra_qvga, in both play modes.
    int32_t tileSize;
    // The game's picture reaches the screen turned a quarter turn clockwise, and the desktop window shows
    // the screen turned back, so the game reads upright. On for kelvra_vga once it runs the game's MIDlet;
    // kelvra_qvga never turns.
    bool pictureTurned;

    // ---- The shell's strategies ----
    int32_t (*mapVirtualKey)(uint32_t virtualKey); // the window procedure's key map
    bool mapsImeKey;                               // a key the input method delivers goes through the map too
    bool stylusReachesCanvas;                      // else stylus messages reach empty handlers
    bool powerNotifications; // focus changes start and stop them, the main loop reads them
    // The collector runs after every second paint, whatever the time; else after every paint, at most
    // once in ObjectManager::kMinInterval.
    bool collectEverySecondPaint;
    // getAppProperty answers null for a key app.jad lacks; else "PROPERTY VALUE EMPTY".
    bool missingPropertyIsNull;
    size_t dataPoolSize; // bytes
    // ---- Sound ----
    // The player factory Manager.createPlayer uses unless another is installed; null: createPlayerForType.
    PlayerFactory playerFactory = nullptr;
    // The WAVE player keeps the decoded PCM and gives each prefetch a fresh copy, which plays with the
    // loop count set since; else one buffer is built at realize and reused.
    bool wavePcmCopyPerPrefetch = false;
};

const Variant& vgaVariant();
const Variant& qvgaVariant();

// The program that runs; kelvra_vga until another is chosen.
const Variant& currentVariant();
// Chooses the program and builds its class table.
void selectVariant(const Variant& variant);

} // namespace kelvra
