// Stand-ins until the interface layouts land: there are no layout records yet.
#include "game/flow/layout/Layout.h"

namespace kelvra {

int32_t LayoutRecordSelectionKind(int32_t) {
    return -1;
}

void LayoutTextRestart() {}

} // namespace kelvra
