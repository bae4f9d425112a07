// kelvra_qvga's objective start: every sequence the same way, the pause icon kept on the right softkey.
#include "game/levels/script/LevelEventsQvga.h"

#include "game/flow/canvas/GameStatesQvga.h"
#include "game/levels/script/LevelEvents.h"

namespace kelvra {

namespace {

constexpr int32_t kSkipSoftkey = 5, kPauseSoftkey = 8;

} // namespace

void ObjectiveFlagSetQvga(int32_t s) {
    if (s < 0) return;
    if (ObjectiveSequenceStart(s)) SoftkeysSetQvga(kPauseSoftkey, kSkipSoftkey, 0);
}

} // namespace kelvra
