#pragma once
// One play-mode-1 update with every call into the world, entities and sequences it makes through the
// play calls turned into nothing, so a test sees only what the update itself does (its timers, its
// popup check, the ambient effects). Pair with PlayCallsReset and Mode1PlayCallsReset in the tear-down.
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra::test {

inline void quietMode1Calls() {
    PlayCalls& c = playCalls();
    c.cameraModeUpdate = c.effectPoolFrameUpdate = c.levelStartSetup = c.sceneFadeStep =
        c.playMode1AreaUpdate = c.cutsceneStep = [] {};
    c.sequenceSkipping = [] { return false; };
    Mode1PlayCalls& m = mode1PlayCalls();
    m.entitiesUpdateAll = m.triggerCheck = [] {};
    m.sectionReset = [] { levelLoad().sectionReady = 1; };
    m.heroUpdate = m.tileHazardCheck = m.entityRectUpdate = m.moverDestroy = [](cEntity*) {};
    m.heroDamage = [](cEntity*, int32_t) {};
}

inline void mode1Frame(int32_t ms) {
    zrlib().frameDelta = ms;
    Mode1PlayStateUpdate();
}

} // namespace kelvra::test
