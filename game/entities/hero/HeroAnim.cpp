/*
 * Starts hero animations and tells when they end. A start rewinds to frame 0 unless that animation
 * is still running, so states may ask again on each update. Loop count 0 plays once; -2 repeats
 * and is never reported over, while a missing player counts as over.
 */
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

void play(cEntity* hero, int32_t animation, int32_t loops) {
    ZRLibPlayer* p = hero ? hero->player : nullptr;
    if (!p) return;
    if (!p->m_finished && p->m_animation == animation) return;
    p->m_animation = animation;
    AnimPlayerSetFrame(p, 0);
    p->m_loops = loops;
    p->m_finished = 0;
}

} // namespace

void HeroPlayOnce(cEntity* hero, int32_t animation) {
    play(hero, animation, 0);
}

void HeroPlayLooping(cEntity* hero, int32_t animation) {
    play(hero, animation, -2);
}

void HeroSoundCue(int32_t id) {
    if (id >= 0 && GameSoundIsEnabled()) GameSoundPlay(id);
}

bool HeroAnimOver(const cEntity* hero) {
    const ZRLibPlayer* p = hero ? hero->player : nullptr;
    if (!p || p->m_animation < 0) return true;
    return p->m_loops >= 0 && p->m_finished != 0;
}

} // namespace kelvra
