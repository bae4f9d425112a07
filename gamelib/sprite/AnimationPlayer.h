#pragma once
// ZRLibPlayer: plays one animation of a sprite. It holds a position, flip flags, the animation, the
// aframe shown, the time spent in it and the restarts left; it advances by elapsed milliseconds once per
// game frame (at most one aframe step per update) and paints the shown aframe. The class is also a
// Runnable whose run is the sound channels' worker loop, reached through a hook the sound code fills.
//
// Game thread only (run excepted, which the sound worker thread calls).
#include <cstdint>

#include "runtime/lang/Runnable.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class ASprite;

class ZRLibPlayer : public Object, public java_lang_Runnable {
  public:
    ZRLibPlayer();

    void* getInterface(int32_t interfaceClassId) override;
    // The sound channels' worker loop (zrlibPlayerWorker); nothing while no worker is installed.
    void run() override;

    // A new player of the sprite at (x, y); returns -1.
    int32_t init(ASprite* sprite, int32_t x, int32_t y);
    void initDefault();
    // Sets the sprite; unless the player is unfinished without an animation, the animation is dropped
    // (animation -1, loops -2, finished false; aframe and time keep their values).
    void setSprite(ASprite* sprite);
    void update(int32_t elapsed);
    int32_t getAFrameDuration() const;
    int32_t getAFrameCount() const;
    int32_t getFrame() const;
    bool isAnimOver() const;
    void setTransform(int32_t code);
    int32_t getTransform() const;
    // The empty operation that hands its argument back.
    static int32_t identity(int32_t value) { return value; }

    // ---- Fields, in declared order; owners write position, flip flags, alpha and scale directly ----
    int32_t m_x = 0, m_y = 0;
    int32_t m_flipFlags = 0;
    ASprite* m_sprite = nullptr;
    int32_t m_animation = -1;
    int32_t m_aframe = 0;
    int32_t m_time = 0;
    int32_t m_loops = 1;
    uint8_t m_finished = 1;
    int32_t m_alpha = -1;
    int32_t m_scale = -1;
};

// Starts animation a with plays 1 = once, 2 = twice, 0 or less = endless; the animation already playing
// goes on without restarting.
void AnimPlayerSetAnim(ZRLibPlayer* player, int32_t animation, int32_t plays);
// Jumps to an aframe (wrapped into the animation); the stored index, or -1 without an animation.
int32_t AnimPlayerSetFrame(ZRLibPlayer* player, int32_t aframe);
// Paints the shown aframe on the library's current Graphics with the player's scale and alpha.
void PlayerRender(ZRLibPlayer* player);
// The markers of the shown frame placed at (x, y) as pairs; null when there are none.
IntArray* AnimPlayerFrameRect(ZRLibPlayer* player, int32_t x, int32_t y);
// Rectangle `selector` of the shown aframe at (x, y) into out as left, top, right, bottom; out is left
// as it is without an animation.
void PlayerFrameRectAt(ZRLibPlayer* player, int32_t x, int32_t y, int32_t selector, IntArray* out);

struct AnimationPlayerStatics {
    int32_t aframeTimeUnit = 40; // milliseconds per unit of an aframe's duration byte
    // The sound worker loop run by every player's Runnable; null runs nothing.
    void (*worker)(ZRLibPlayer* player) = nullptr;
};
AnimationPlayerStatics& animationPlayerStatics();
// The class's static initialiser: the aframe time unit back to 40.
void AnimationPlayerStaticInit();
// Gives the object factory its ZRLibPlayer creator.
void registerAnimationPlayerCreators();

} // namespace kelvra
