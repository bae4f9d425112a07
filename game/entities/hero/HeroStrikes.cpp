// The hero's strikes: the single strike, the dash, the strikes on the spot, the area attack and the
// combo. The strike animations follow the form (heroBaseAnim); which creature a strike hits is the
// creatures' hit check, which reads the state and attackCombo.
#include <cstdlib>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroCombat.h"
#include "game/entities/hero/HeroFrame.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/Upgrades.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/GroundProbes.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kType9 = 9, kType26 = 26, kType90 = 90;
constexpr int32_t kAnimArea = 176;
constexpr int32_t kDashBudgetMs = 250;
constexpr int32_t kKeyAction = 11, kKeyActionAlt = 5;
constexpr int32_t kComboSteps = 5, kFirstComboForm = 3, kLastComboStep = 4;
constexpr int32_t kComboUpgradeSlot = 3;
// The area attack's strength by the upgrade level of its slot: hit, stunned, else defeated.
constexpr int32_t kAreaUpgradeSlot = 1;

int32_t& form() {
    return levels().play.heroBaseAnim;
}

int32_t walkSpeed() {
    return entityConstants().heroWalkSpeed;
}

// True without a player as well, so forwardStep takes its standing branch and never reaches the
// code that reads the player.
bool animShowsLast(const cEntity* hero) {
    const ZRLibPlayer* p = hero->player;
    return !p || p->m_aframe >= p->getAFrameCount() - 1;
}

// A strike steps forward while the next aframe has a body; on the last one it stands.
void forwardStep(cEntity* hero, bool inPlace) {
    // Returning here also keeps m_aframe + 1 below the frame count for the rectangle lookup that
    // follows.
    if (animShowsLast(hero)) {
        CameraSetMode(0, 0, 0, 1);
        hero->speed = 0;
        return;
    }
    const ZRLibPlayer* p = hero->player;
    SpriteFrameRectAt(hero, p->m_aframe + 1, p->m_animation);
    const IntArray& r = *entityConstants().sharedRect;
    // An empty next aframe returns early and leaves speed, vx and the camera mode as the previous
    // update set them.
    if (r[2] < 1 && r[3] < 1) return;
    CameraSetMode(0, 0, 2, 1);
    hero->speed = entityConstants().attackStepSpeed;
    // In place the step speed is still set, but a vx of 0 gives it no direction.
    hero->vx = inPlace ? 0 : 1;
}

// A strike never steps over an edge.
void edgeStop(cEntity* hero) {
    // Must run after forwardStep, as both strike bodies do: it cancels the speed and vx that
    // forwardStep may just have set. In the other order the step would win.
    if (!HeroOpenCellAhead(0)) return;
    hero->vx = hero->speed = 0;
}

void idleWhenOver(cEntity* hero) {
    if (HeroAnimOver(hero)) hero->requestState(kStateDefault);
}

int32_t areaStrength() {
    switch (UpgradeSlotLevel(kAreaUpgradeSlot)) {
    case 1:
        return kStateHit;
    case 2:
        return kStateStunned;
    default:
        return kStateDead;
    }
}

// Every creature of the kinds the area attack reaches, found around the hero and on screen.
void areaAttack(cEntity* hero) {
    // The query gets the hero's pixel position as both corners, so it asks about a single point.
    // The type and screen tests in the loop then narrow what the grid returns. Without a grid the
    // attack reaches nothing.
    ShortArray* grid = world().grid.entityGrid;
    if (!grid) return;
    const int32_t s = areaStrength();
    const int32_t hx = creature::toPixels(hero->x), hy = creature::toPixels(hero->y);
    const int32_t n = GridQueryEntities(grid, hx, hy, hx, hy);
    for (int32_t i = 0; i < n; ++i) {
        auto* e = static_cast<cEntity*>((*world().grid.gridEntitiesResult)[i]);
        if (!e || (e->type != kType9 && e->type != kType26 && e->type != kType90)) continue;
        // Tests the creature's own box, not its position, and asks for the same state s for each
        // creature that passes.
        if (RectOnScreen(e->boxLeft, e->boxTop, e->boxRight, e->boxBottom)) e->requestState(s);
    }
}

// step is the hit now playing. Hits 0 and 1 can be followed at any level, hit 2 needs level 1, hit
// 3 needs level 2, and nothing follows hit 4. So level 0 allows three hits, level 1 four and level
// 2 five.
bool comboMayGoOn(int32_t step) {
    if (step < 2) return true;
    const int32_t level = UpgradeSlotLevel(kComboUpgradeSlot);
    return (step == 2 && level > 0) || (step == 3 && level > 1);
}

void playComboStep(cEntity* hero) {
    HeroPlayOnce(hero, HeroComboAnim(form(), entityTable().attackCombo));
}

} // namespace

// The table holds five entries per form, starting with form 3: form 4 at step 2 reads entry (4 -
// 3) * 5 + 2 = 7. A missing table, a step outside 0 to 4 or an index past the end gives -1, which
// HeroState30Body takes as the end of the combo.
int32_t HeroComboAnim(int32_t f, int32_t step) {
    const ByteArray* table = entityConstants().comboAnims;
    if (!table || step < 0 || step >= kComboSteps) return -1;
    int32_t i = (f - kFirstComboForm) * kComboSteps + step;
    // A form changed to 1 or 2 during a combo would index before the table: it reads the first hit.
    if (i < 0) i = 0;
    return i < table->length() ? (*table)[i] : -1;
}

// ---- 23: a single strike ----

void HeroState23Body(cEntity* hero) {
    forwardStep(hero, false);
    edgeStop(hero);
    idleWhenOver(hero);
}

void HeroState23(cEntity* hero, int32_t message) {
    switch (message) {
    case kMsgEnter: {
        int32_t& f = form();
        // With no form set, the strike takes it from the animation now playing if that is 1 to 4,
        // else 4. f is a reference, so the choice is stored in heroBaseAnim and outlasts the
        // strike. It has to be read before HeroPlayOnce changes the animation.
        if (f == 0) {
            f = hero->player ? hero->player->m_animation : 0;
            if (f < 1 || f > 4) f = 4;
        }
        // Forms 1, 2, 3 and 4 play 58, 59, 61 and 62; the extra 1 above form 2 skips 60.
        HeroPlayOnce(hero, 57 + f + (f > 2 ? 1 : 0));
        hero->stop();
        break;
    }
    case kMsgUpdate:
        HeroState23Body(hero);
        break;
    case kMsgLeave:
        // forwardStep and edgeStop may have left both at 0, so walking values are put back for the
        // next state.
        hero->vx = 1;
        hero->speed = walkSpeed();
        break;
    default:
        break;
    }
}

// ---- 25: the dash; 26, 27, 31: strikes on the spot; 33: a strike with a turn ----

void HeroState25(cEntity* hero, int32_t message) {
    // Form 3 plays 65. Entry stores 250 ms in the hero's record field 0, and each update is left
    // wholly to EntityFollowOwner. This handler has no leave step.
    if (message == kMsgEnter) {
        CameraSetMode(0, 0, 2, 1);
        HeroPlayOnce(hero, 62 + form());
        hero->clearFlag(kFlagFrozen);
        creature::recordSet(hero, 0, kDashBudgetMs);
    } else if (message == kMsgUpdate) {
        EntityFollowOwner(hero);
    }
}

void HeroState26(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) {
        HeroPlayOnce(hero, 65 + form());
        // The hit check reads attackCombo, so this strike counts there as combo hit 1 and state 27
        // as hit 3. Neither handler clears the value; state 30 sets it to 0 itself on entry.
        entityTable().attackCombo = 1;
    } else if (message == kMsgUpdate) {
        EntityIdleOnAnimEnd2(hero);
    }
}

void HeroState27(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) {
        HeroPlayOnce(hero, 82 + form());
        entityTable().attackCombo = 3;
    } else if (message == kMsgUpdate) {
        EntityIdleOnAnimEnd(hero);
    }
}

void HeroState31(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) {
        HeroPlayOnce(hero, 69 + form());
        hero->vx = hero->vy = 0;
    } else if (message == kMsgUpdate) {
        EntityIdleOnAnimEnd3(hero);
    }
}

void HeroState33(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) {
        hero->stop();
        HeroPlayOnce(hero, 88 + form());
    } else if (message == kMsgUpdate) {
        EntityTurnAndIdleOnAnimEnd(hero);
    } else if (message == kMsgLeave) {
        // Only the speed is restored; vx is left alone here, unlike in states 23 and 30.
        hero->speed = walkSpeed();
    }
}

// ---- 28: the area attack ----

void HeroState28(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) {
        HeroPlayOnce(hero, kAnimArea);
        // The attack lands once, on entry, and does not wait for a frame of the animation.
        areaAttack(hero);
        HeroStatics& s = heroStatics();
        // A percentage of 100 means stopped, so 0 together with the current time starts a new
        // count from this strike.
        s.specialPercent = 0;
        s.specialStart = zrlib().elapsedTotal;
    } else if (message == kMsgUpdate) {
        EntityBurstAndIdleOnAnimEnd(hero);
    }
}

// ---- 30: the combo ----

void HeroState30Body(cEntity* hero) {
    EntityTable& t = entityTable();
    HeroStatics& s = heroStatics();
    // Only the first hit steps forward. On a pendulum or in an attach zone it does so in place,
    // with vx 0.
    if (t.attackCombo == 0)
        forwardStep(hero, hero->hasFlag(kFlagOnPendulum) || features().currentAttachZone != -1);
    edgeStop(hero);
    const ZRLibPlayer* p = hero->player;
    // With 7 aframes the second half begins at aframe 3. A press seen before that is not queued.
    const bool secondHalf = p && p->m_aframe >= p->getAFrameCount() / 2;
    const bool press = ZRLib::isKeyPressed(kKeyAction) || ZRLib::isKeyPressed(kKeyActionAlt);
    if (secondHalf && press && comboMayGoOn(t.attackCombo)) s.comboQueued = 1;
    // Returning here keeps comboQueued set, so a press made in the second half waits until the
    // animation is over.
    if (!HeroAnimOver(hero)) return;
    if (!s.comboQueued) {
        hero->requestState(kStateDefault);
    } else {
        hero->speed = 0;
        // Advances before the check, so when the next hit has no animation attackCombo stays one
        // ahead until the state's leave clears it.
        t.attackCombo += 1;
        if (t.attackCombo > kLastComboStep || HeroComboAnim(form(), t.attackCombo) == -1)
            hero->requestState(kStateDefault);
        else
            playComboStep(hero);
    }
    // Reached only when a hit has ended, so each further hit needs its own press and starts with
    // comboHitType26 cleared.
    s.comboQueued = 0;
    t.comboHitType26 = 0;
}

void HeroState30(cEntity* hero, int32_t message) {
    EntityTable& t = entityTable();
    switch (message) {
    case kMsgEnter:
        t.attackCombo = 0;
        t.comboHitType26 = 0;
        CameraSetMode(0, 0, 2, 1);
        hero->stop();
        // The combo table has no row for form 0, so the hero asks for idle and no strike animation
        // starts.
        if (form() == 0) {
            hero->requestState(kStateDefault);
            break;
        }
        playComboStep(hero);
        heroStatics().comboQueued = 0;
        hero->setFlag(kFlagOnGround);
        break;
    case kMsgUpdate: {
        if (form() == 0) {
            hero->requestState(kStateDefault);
            break;
        }
        const int32_t anim = hero->player ? hero->player->m_animation : -1;
        // If the player shows the form's base animation or kHeroAnimOnlyAnimation instead of a
        // strike, the current hit is started again. This comes before the body, which judges the
        // hit's progress from the player.
        if (anim == form() || anim == kHeroAnimOnlyAnimation) playComboStep(hero);
        HeroState30Body(hero);
        break;
    }
    case kMsgLeave:
        hero->speed = walkSpeed();
        hero->vx = 1;
        t.attackCombo = 0;
        t.comboHitType26 = 0;
        break;
    default:
        break;
    }
}

} // namespace kelvra
