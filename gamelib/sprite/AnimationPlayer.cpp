// The animation player: timing in aframe duration units, plays and loops, the transform code table and
// the painting of the shown aframe with the scale and translucency effects.
#include "gamelib/sprite/AnimationPlayer.h"

#include "classlib/vm/ObjectFactory.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

namespace {

// Transform code <-> flip flags; the table is its own inverse. It is not the painter's drawRegion table.
constexpr int32_t kCodeFlags[8] = {0, 2, 1, 3, 5, 4, 7, 6};

// An animation the sprite does not have (a creature on a placeholder sprite) is no animation: reading
// its aframes would run past the sprite's tables.
bool hasAnimation(const ZRLibPlayer* p) {
    return p->m_sprite && p->m_animation >= 0 && p->m_animation < p->m_sprite->m_animCount;
}

// Null when the parameter table is missing or ends before n. A negative n is not checked, so
// callers pass fixed effect numbers.
IntArray* effectRecord(int32_t n) {
    ObjectArray* params = zrlib().effectParams;
    if (!params || n >= params->length()) return nullptr;
    return static_cast<IntArray*>((*params)[n]);
}

// The write is dropped silently when the record is missing or too short, so a paint still goes
// ahead without the parameter.
void setEffectParam(int32_t n, int32_t i, int32_t value) {
    IntArray* r = effectRecord(n);
    if (r && i < r->length()) (*r)[i] = value;
}

} // namespace

AnimationPlayerStatics& animationPlayerStatics() {
    static AnimationPlayerStatics statics;
    return statics;
}

// Aframe times are multiplied by this unit: a time of 3 lasts 120 in the units update() is given.
void AnimationPlayerStaticInit() {
    animationPlayerStatics().aframeTimeUnit = 40;
}

void registerAnimationPlayerCreators() {
    registerObjectCreator(Cls::ZRLibPlayer, []() -> Object* { return newObject<ZRLibPlayer>(); });
}

ZRLibPlayer::ZRLibPlayer() : Object(Cls::ZRLibPlayer) {
    void* const fields[] = {&m_sprite};
    registerReferenceFields(this, fields, 1);
}

// The cast matters because the result is a void*: the caller needs the address of the Runnable
// part, which can differ from that of the object.
void* ZRLibPlayer::getInterface(int32_t interfaceClassId) {
    if (interfaceClassId == classTable().idOf(Cls::java_lang_Runnable))
        return static_cast<java_lang_Runnable*>(this);
    return nullptr;
}

void ZRLibPlayer::run() {
    if (auto worker = animationPlayerStatics().worker) worker(this);
}

// initDefault must come first, since it clears the sprite and position and marks the player
// finished. The player ends up unfinished but with animation -1, so isAnimOver() still reports
// true until an animation is set.
int32_t ZRLibPlayer::init(ASprite* sprite, int32_t x, int32_t y) {
    initDefault();
    m_sprite = sprite;
    m_x = x;
    m_y = y;
    m_loops = -2;
    m_finished = 0;
    return -1;
}

void ZRLibPlayer::initDefault() {
    m_x = m_y = 0;
    m_flipFlags = 0;
    m_sprite = nullptr;
    m_animation = -1;
    m_aframe = 0;
    m_time = 0;
    m_loops = 1;
    m_finished = 1;
    // -1 switches translucency off, and likewise scaling below; PlayerRender tests for exactly
    // this value.
    m_alpha = -1;
    m_scale = -1;
}

// An animation index belongs to the old sprite, so it is dropped and the caller has to choose one
// again. m_aframe and m_time stay as they were until AnimPlayerSetAnim resets them.
void ZRLibPlayer::setSprite(ASprite* sprite) {
    m_sprite = sprite;
    if (!m_finished && m_animation < 0) return;
    m_animation = -1;
    m_loops = -2;
    m_finished = 0;
}

int32_t ZRLibPlayer::getAFrameDuration() const {
    if (!hasAnimation(this)) return 0;
    return m_sprite->getAFrameTime(m_animation, m_aframe) * animationPlayerStatics().aframeTimeUnit;
}

int32_t ZRLibPlayer::getAFrameCount() const {
    return hasAnimation(this) ? m_sprite->getAFrameCount(m_animation) : -1;
}

int32_t ZRLibPlayer::getFrame() const {
    return hasAnimation(this) ? m_sprite->getAFrameFrame(m_animation, m_aframe) : -1;
}

bool ZRLibPlayer::isAnimOver() const {
    if (m_animation < 0) return true;
    // A negative loop count repeats without end, so such an animation is never over.
    if (m_loops < 0) return false;
    return m_finished != 0;
}

// A code outside 0 to 7 leaves the flags unchanged. Code 4 stores flags 5, and getTransform() maps
// 5 back to 4.
void ZRLibPlayer::setTransform(int32_t code) {
    if (code >= 0 && code < 8) m_flipFlags = kCodeFlags[code];
}

int32_t ZRLibPlayer::getTransform() const {
    return m_flipFlags >= 0 && m_flipFlags < 8 ? kCodeFlags[m_flipFlags] : -1;
}

// The time is tested before elapsed is added, so a step shows one call late, and a call moves at
// most one aframe. With duration 120 and elapsed 50 the time runs 50, 100, 150; the fourth call
// takes off 120, steps, and leaves 80.
void ZRLibPlayer::update(int32_t elapsed) {
    if (m_finished || !hasAnimation(this)) return;
    const int32_t d = getAFrameDuration();
    // An aframe of duration 0 is held: neither the time nor the aframe moves until something else
    // changes it.
    if (d == 0) return;
    if (m_time >= d) {
        m_time -= d;
        if (m_aframe < getAFrameCount() - 1) {
            ++m_aframe;
        } else if (m_loops != 0) {
            // Only a positive count runs down; a negative one stays negative and restarts the
            // animation each time.
            if (m_loops > 0) --m_loops;
            m_aframe = 0;
        } else {
            // m_aframe stays on the last aframe, so a finished animation goes on being painted
            // there.
            m_finished = 1;
        }
    }
    m_time = jint::add(m_time, elapsed);
}

void AnimPlayerSetAnim(ZRLibPlayer* player, int32_t animation, int32_t plays) {
    // Asking again for the running animation does not restart it, and the new plays value is
    // ignored.
    if (!player->m_finished && animation == player->m_animation) return;
    player->m_animation = animation;
    // Needs m_animation already set, because the aframe is wrapped by that animation's count.
    AnimPlayerSetFrame(player, 0);
    // The count holds the restarts left after the first run: plays 3 gives 2 restarts, plays 1
    // none, and plays 0 gives -1, which is endless.
    player->m_loops = jint::sub(plays, 1);
    player->m_finished = 0;
}

int32_t AnimPlayerSetFrame(ZRLibPlayer* player, int32_t aframe) {
    if (player->m_animation < 0) return -1;
    // An animation the sprite lacks has no aframes to wrap by; its tables are not read.
    const int32_t count = hasAnimation(player) ? player->m_sprite->getAFrameCount(player->m_animation) : 0;
    // With 4 aframes, 6 becomes 2. Negative values are not wrapped.
    if (count > 0 && aframe >= count) aframe %= count;
    player->m_time = 0;
    player->m_aframe = aframe;
    return aframe;
}

void PlayerRender(ZRLibPlayer* player) {
    if (!hasAnimation(player)) return;
    // Scale takes precedence: effect 11 carries the alpha as well, so effect 10 is used only for
    // translucency without scaling.
    if (player->m_scale != -1) {
        ZRLib::enableEffect(11, false);
        setEffectParam(11, 1, player->m_scale);
        if (player->m_alpha != -1) setEffectParam(11, 2, player->m_alpha);
    } else if (player->m_alpha != -1) {
        ZRLib::enableEffect(10, false);
        setEffectParam(10, 1, player->m_alpha);
    }
    // The effects have to be set up before this call, as the painter reads the scaling state once
    // for the whole frame.
    SpriteAnimFrameDraw(player->m_sprite, zrlib().currentGraphics, player->m_animation, player->m_aframe,
                        player->m_x, player->m_y, player->m_flipFlags, 0, 0);
    // Clears the effect bits so that later paints are not scaled or made translucent too.
    zrlib().effectFlags &= ~kBlitterEffects;
}

// Gives the markers of the shown aframe as x, y pairs placed at (x, y), or null when there is no
// aframe or no marker array.
IntArray* AnimPlayerFrameRect(ZRLibPlayer* player, int32_t x, int32_t y) {
    if (!hasAnimation(player) || player->m_aframe == -1) return nullptr;
    ASprite* s = player->m_sprite;
    const int32_t anim = player->m_animation, af = player->m_aframe;
    IntArray* markers = s->getFrameMarkers(s->getAFrameFrame(anim, af), nullptr, false, -1);
    if (!markers) return nullptr;
    int32_t ox = s->getAFrameOffsetX(anim, af), oy = s->getAFrameOffsetY(anim, af);
    const int32_t flags = s->getAFrameFlags(anim, af);
    const int32_t n = markers->length();
    // The player's mirror is the transform code's bit 1, cancelled by the aframe's own mirror.
    if (((flags & 1) != 0) != ((player->getTransform() & 2) != 0)) {
        for (int32_t i = 0; i < n; i += 2)
            (*markers)[i] = jint::neg((*markers)[i]);
        // The aframe offset is mirrored along with the markers, before the position is added.
        // Marker 5 with offset 3 at x 100 lands on 108, or on 92 when mirrored.
        ox = jint::neg(ox);
    }
    if (flags & 2) {
        for (int32_t i = 1; i < n; i += 2)
            (*markers)[i] = jint::neg((*markers)[i]);
        oy = jint::neg(oy);
    }
    for (int32_t i = 0; i + 1 < n; i += 2) {
        (*markers)[i] = jint::add((*markers)[i], jint::add(x, ox));
        (*markers)[i + 1] = jint::add((*markers)[i + 1], jint::add(y, oy));
    }
    return markers;
}

// Without an animation or an aframe, or with out shorter than 4, out keeps its old contents.
void PlayerFrameRectAt(ZRLibPlayer* player, int32_t x, int32_t y, int32_t selector, IntArray* out) {
    if (!hasAnimation(player) || player->m_aframe == -1 || !out || out->length() < 4) return;
    ASprite* s = player->m_sprite;
    int32_t flags = s->getAFrameFlags(player->m_animation, player->m_aframe);
    if (player->m_flipFlags == 1) flags |= 1;
    // The rectangle arrives as x, y, width, height and leaves as left, top, right, bottom. The
    // corner is moved first because the far edges are summed from it: (-4, -10, 8, 10) at (100,
    // 50) becomes (96, 40, 104, 50).
    s->getAFrameRect(player->m_animation, player->m_aframe, selector, out, flags, true);
    (*out)[0] = jint::add((*out)[0], x);
    (*out)[1] = jint::add((*out)[1], y);
    (*out)[2] = jint::add((*out)[0], (*out)[2]);
    (*out)[3] = jint::add((*out)[1], (*out)[3]);
}

} // namespace kelvra
