/*
 * Holds the two program records and the pointer to the one in use. Each record is a function-local
 * static, built on first use and alive to the end of the process, so its address can be kept.
 * selectVariant sets the pointer and installs the matching class table, and currentVariant and
 * PoolConstant::number read the pointer afresh at each call. No lock guards it, so the choice
 * belongs before other threads start.
 */
#include "runtime/platform/Variant.h"

#include "runtime/platform/InputMapping.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/PoolConstant.h"

namespace kelvra {

namespace {
// kelvra_qvga's data pool is five eighths of kelvra_vga's (the device's 0x500000 of 0x800000 bytes).
constexpr size_t kQvgaDataPoolSize = kDataPoolSize / 8 * 5;
} // namespace

const Variant& vgaVariant() {
    // Turned, the 640 x 480 picture exactly covers the 480 x 640 screen, and tiles of 32 divide it
    // into 20 by 15. The two sound fields are left out and keep their defaults, null and false.
    static const Variant v{.program = "kelvra_vga",
                           .id = ProgramId::vga,
                           .screenWidth = 480,
                           .screenHeight = 640,
                           .classLayout = &vgaClassLayout,
                           .threadObjectsCollectable = false,
                           .multithreaded = true,
                           .runtimeArgumentChecks = false,
                           .pictureWidth = 640,
                           .pictureHeight = 480,
                           .tileSize = 32,
                           // The game's landscape picture is turned onto the portrait screen.
                           .pictureTurned = true,
                           .mapVirtualKey = &MapVirtualKeyToGameKey,
                           .mapsImeKey = true,
                           .stylusReachesCanvas = true,
                           .powerNotifications = true,
                           .collectEverySecondPaint = false,
                           .missingPropertyIsNull = false,
                           .dataPoolSize = kDataPoolSize};
    return v;
}

const Variant& qvgaVariant() {
    // Tiles of 16 give the same 20 by 15 grid on 320 x 240. With the default data pool of
    // 0x1000000 bytes, kQvgaDataPoolSize comes to 0xA00000.
    static const Variant v{.program = "kelvra_qvga",
                           .id = ProgramId::qvga,
                           .screenWidth = 320,
                           .screenHeight = 240,
                           .classLayout = &qvgaClassLayout,
                           .threadObjectsCollectable = true,
                           .multithreaded = false,
                           .runtimeArgumentChecks = true,
                           .pictureWidth = 320,
                           .pictureHeight = 240,
                           .tileSize = 16,
                           .pictureTurned = false,
                           .mapVirtualKey = &MapVirtualKeyToGameKeyQvga,
                           .mapsImeKey = false,
                           .stylusReachesCanvas = false,
                           .powerNotifications = false,
                           .collectEverySecondPaint = true,
                           .missingPropertyIsNull = true,
                           .dataPoolSize = kQvgaDataPoolSize,
                           .playerFactory = &createPlayerForTypeQvga,
                           .wavePcmCopyPerPrefetch = true};
    return v;
}

namespace {
const Variant* g_current = nullptr;
}

const Variant& currentVariant() {
    return g_current ? *g_current : vgaVariant();
}

int32_t PoolConstant::number() const {
    // A number fetched before selectVariant may belong to the other program.
    return currentVariant().id == ProgramId::qvga ? qvga : vga;
}

void selectVariant(const Variant& variant) {
    // Only the address is kept, so the record must outlive its use. It is set before classLayout()
    // runs, so code reached from there already sees the new variant.
    g_current = &variant;
    installClassTable(variant.classLayout());
}

} // namespace kelvra
