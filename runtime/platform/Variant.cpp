#include "runtime/platform/Variant.h"

#include "runtime/vm/ClassTable.h"

namespace kelvra {

const Variant& vgaVariant() {
    static const Variant v{.program = "kelvra_vga",
                           .screenWidth = 480,
                           .screenHeight = 640,
                           .classLayout = &vgaClassLayout,
                           .threadObjectsCollectable = false,
                           .multithreaded = true,
                           .runtimeArgumentChecks = false,
                           .pictureWidth = 640,
                           .pictureHeight = 480,
                           // The game's landscape picture is turned onto the portrait screen.
                           .pictureTurned = true};
    return v;
}

const Variant& qvgaVariant() {
    static const Variant v{.program = "kelvra_qvga",
                           .screenWidth = 320,
                           .screenHeight = 240,
                           .classLayout = &qvgaClassLayout,
                           .threadObjectsCollectable = true,
                           .multithreaded = false,
                           .runtimeArgumentChecks = true,
                           .pictureWidth = 320,
                           .pictureHeight = 240,
                           .pictureTurned = false};
    return v;
}

namespace {
const Variant* g_current = nullptr;
}

const Variant& currentVariant() {
    return g_current ? *g_current : vgaVariant();
}

void selectVariant(const Variant& variant) {
    g_current = &variant;
    installClassTable(variant.classLayout());
}

} // namespace kelvra
