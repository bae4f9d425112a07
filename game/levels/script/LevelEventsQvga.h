#pragma once
#include <cstdint>

namespace kelvra {

// Starts sequence s (s below 0: nothing) with no once-only guard; the softkeys become left 5 (skip),
// right 8 (the pause icon).
void ObjectiveFlagSetQvga(int32_t s);

} // namespace kelvra
