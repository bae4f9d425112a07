#pragma once
// What differs between kelvra_vga and kelvra_qvga, as one record the whole system reads.
#include <cstdint>

#include "runtime/vm/ClassLayout.h"

namespace kelvra {

struct Variant {
    const char* program; // "kelvra_vga" or "kelvra_qvga"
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
    // The game's picture reaches the screen turned a quarter turn clockwise, and the desktop window shows
    // the screen turned back, so the game reads upright. On for kelvra_vga once it runs the game's MIDlet;
    // kelvra_qvga never turns.
    bool pictureTurned;
};

const Variant& vgaVariant();
const Variant& qvgaVariant();

// The program that runs; kelvra_vga until another is chosen.
const Variant& currentVariant();
// Chooses the program and builds its class table.
void selectVariant(const Variant& variant);

} // namespace kelvra
