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
    // The desktop window shows the device screen turned back a quarter turn, for a game that draws a
    // landscape picture turned onto the portrait device screen.
    bool turnedWindow = false;
};

const Variant& vgaVariant();
const Variant& qvgaVariant();

// The program that runs; kelvra_vga until another is chosen.
const Variant& currentVariant();
// Chooses the program and builds its class table.
void selectVariant(const Variant& variant);

} // namespace kelvra
