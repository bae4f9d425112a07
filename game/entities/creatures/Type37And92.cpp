// Types 37 and 92, the two large opponents: their dispatch, paints (both leave the clip on the whole
// canvas, whatever their states painted), type 92's facing by its placement corner, and the stun they
// share.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "game/entities/hero/Hero.h"
#include "game/flow/FlowState.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

// Routes messages for both types to their state handlers, wraps their drawing and supplies the
// shared stun. The state filters let through only numbers that have a handler elsewhere or the
// stun here. Each draw sends the paint message first, then places and draws the sprite, and
// finally resets palette and clip for whatever is drawn next.
constexpr int32_t kStunAnim = 25, kStunLoopAnim = 26;
constexpr int32_t kStunTime = 500;
// A stun that interrupted state 10 hands over to state 9 instead of the idle state.
constexpr int32_t kStunFromState = 10, kStunToState = 9;
// Equals the first hit clip of type 37, to which the combo count is added, so the two must change
// together.
constexpr int32_t kType37FirstFlashAnim = 28;
constexpr int32_t kCornerFacesRight = 4, kCornerFacesLeft = 8;
constexpr int32_t kType92NoState = 8;

// Uses the entity's own timer field rather than a params word, so the state values kept there
// survive the stun.
void stun(cEntity* e, int32_t message) {
    switch (message) {
    case kMsgEnter:
        CreaturePlayOnce(e, kStunAnim);
        e->timer = kStunTime;
        e->stop();
        break;
    case kMsgUpdate:
        // The opening clip gives way to the loop, while the tick runs on every update, including
        // those of the opening.
        if (CreatureAnimDone(e, kStunAnim)) EntitySetAnimLoop(e, kStunLoopAnim);
        EntityStunTick(e);
        break;
    case kMsgPaint:
        EntityStunEffectDraw(e);
        break;
    case kMsgLeave:
        // Asked for while leaving, so a boss shaken out of a hold rises away from the hero.
        if (e->prevState == kStunFromState) e->requestState(kStunToState);
        break;
    default:
        break;
    }
}

void clipToCanvas() {
    const CanvasState& c = flow().canvas;
    if (Graphics* g = zrlib().currentGraphics) g->setClip(0, 0, c.screenWidth, c.screenHeight);
}

} // namespace

// State 3 is taken out first because the handler table has no entry for it; state 1 and numbers
// above 10 are dropped.
void Type37StateMessage(cEntity* e, int32_t state, int32_t message) {
    if (state == kStateStunned)
        Type37State3(e, message);
    else if (state == 0 || state == kStateHit || (state >= kStateDead && state <= 10))
        Type37StateOther(e, state, message);
}

// As for type 37, except that state 8 is dropped as well.
void Type92StateMessage(cEntity* e, int32_t state, int32_t message) {
    if (state == kStateStunned)
        Type92State3(e, message);
    else if (state == 0 || state == kStateHit ||
             (state >= kStateDead && state <= 10 && state != kType92NoState))
        Type92StateOther(e, state, message);
}

// The overlay and the state's own painting come first and so lie beneath the sprite. The flash
// palette has to be set before EntityDraw and reset after it.
void Type37Draw(cEntity* e) {
    HeroZoneOverlayDraw(e);
    EntityStateMessage(e, kMsgPaint);
    CreatureHitFlashPalette(e, kType37FirstFlashAnim);
    CreaturePlaceOnScreen(e);
    EntityDraw(e);
    CreaturePaletteReset(e);
    clipToCanvas();
}

void Type92Draw(cEntity* e) {
    EntityStateMessage(e, kMsgPaint);
    CreaturePlaceOnScreen(e);
    EntityDraw(e);
    CreaturePaletteReset(e);
    clipToCanvas();
}

// Bit 4 asks for facing 0 and bit 8 for facing 1. With both set, as in 12, bit 4 wins; with
// neither the facing stays. Toggling only on a mismatch makes repeated calls harmless.
void Type92FacingByCorner(cEntity* e) {
    const int32_t corner = entityConstants().type92CornerBits;
    if (corner & kCornerFacesRight) {
        if (e->facing != 0) e->toggleFacing();
    } else if ((corner & kCornerFacesLeft) && e->facing != 1) {
        e->toggleFacing();
    }
}

void Type37State3(cEntity* e, int32_t message) {
    stun(e, message);
}

void Type92State3(cEntity* e, int32_t message) {
    stun(e, message);
}

} // namespace kelvra
