#pragma once
// Stand-ins until the attach zones land: a zone's per-frame timers and movement, the search for the zone
// the hero grips, and keeping the hero on the zone it holds. They do nothing and the hero grips no zone
// (-1). A test may install its own calls through attachZoneStandIn(); null entries do nothing. The real
// attach-zone code replaces this file. Game thread only.
#include <cstdint>

namespace kelvra {

// The zone whose first word in the attach-zone table is `first`.
void AttachZoneUpdate(int32_t first);
// The first word of the zone the hero grips, -1 none.
int32_t AttachZoneHeroCheck();
// Keeps the hero on `zone` (-1 none) and sets the hero-on-zone flag while it holds one.
void HeroZoneInteraction(int32_t zone);

struct AttachZoneStandIn {
    void (*zoneUpdate)(int32_t first) = nullptr;
    int32_t (*heroCheck)() = nullptr;
    void (*heroInteraction)(int32_t zone) = nullptr;
};
AttachZoneStandIn& attachZoneStandIn();

} // namespace kelvra
