#include "runtime/platform/Variant.h"

#include "runtime/vm/ClassTable.h"

namespace kelvra {

const Variant& vgaVariant() {
    static const Variant v{"kelvra_vga", 480, 640, &vgaClassLayout, false, true, false};
    return v;
}

const Variant& qvgaVariant() {
    static const Variant v{"kelvra_qvga", 320, 240, &qvgaClassLayout, true, false, true};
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
