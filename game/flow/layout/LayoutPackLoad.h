#pragma once
// The layout pack loader both programs share, and the rules by which their packs differ.
#include <cstdint>
#include <string>

namespace kelvra {

struct LayoutPackRules {
    int32_t kinds;                       // record kinds 0 .. kinds - 1 are known; any other refuses the pack
    bool touchTables;                    // touch-button records fill the touch tables
    int32_t defaultWidth, defaultHeight; // a screen's rectangle until its kind-5 record, from (0, 0)
    // An unknown kind stops the program as other damage does; without it the load is refused with its
    // diagnostic and the menus go on over their background.
    bool unknownKindStops;
};

// Loads the whole pack (see Layout.h for the table and for damaged data); false with the diagnostic in
// `why` (when given) when the pack is refused.
bool LayoutPackLoad(const LayoutPackRules& rules, std::string* why);

} // namespace kelvra
