// Stand-ins until the attach zones land (see AttachZonesStandIn.h).
#include "game/world/features/AttachZonesStandIn.h"

namespace kelvra {

// Returns the one shared table by reference, so calls a test installs here are the ones the three
// functions below look up afresh each time they run.
AttachZoneStandIn& attachZoneStandIn() {
    static AttachZoneStandIn calls;
    return calls;
}

void AttachZoneUpdate(int32_t first) {
    if (auto call = attachZoneStandIn().zoneUpdate) call(first);
}

int32_t AttachZoneHeroCheck() {
    auto call = attachZoneStandIn().heroCheck;
    return call ? call() : -1;
}

void HeroZoneInteraction(int32_t zone) {
    if (auto call = attachZoneStandIn().heroInteraction) call(zone);
}

} // namespace kelvra
