// kelvra_qvga's layout pack: kinds 0-8 on a 320 x 240 screen, no touch tables.
#include "game/flow/layout/LayoutPackLoad.h"
#include "game/flow/layout/LayoutQvga.h"

namespace kelvra {

namespace {

// Kind 9, kelvra_vga's touch button, has no place in a program without a stylus.
constexpr int32_t kQvgaKinds = 9;
constexpr int32_t kScreenWidth = 320, kScreenHeight = 240;

} // namespace

bool InterfaceLayoutLoadQvga(std::string* why) {
    return LayoutPackLoad({.kinds = kQvgaKinds,
                           .touchTables = false,
                           .defaultWidth = kScreenWidth,
                           .defaultHeight = kScreenHeight,
                           .unknownKindStops = false},
                          why);
}

} // namespace kelvra
