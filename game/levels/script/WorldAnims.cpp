/*
 * Short world animations run in a few shared players, where m_animation of -1 marks a player as
 * free. Showing one claims the first free player and writes its anchor and label to the slot of
 * the same index; stopping it frees the player and fills that slot with -1. Players and slots both
 * belong to levelLoad().hud and are looked up again on each call, so no pointer outlives a level
 * change.
 */
#include "game/levels/script/WorldAnims.h"

#include "game/levels/loading/LevelLoadState.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kSlotInts = 3;

ZRLibPlayer* worldPlayer(int32_t k) {
    ObjectArray* players = levelLoad().hud.worldAnimPlayers;
    if (!players || k >= players->length()) return nullptr;
    return static_cast<ZRLibPlayer*>((*players)[k]);
}

void setSlot(int32_t k, int32_t x, int32_t y, int32_t label) {
    IntArray* slots = levelLoad().hud.worldAnimSlots;
    // Testing the last of the three indexes covers all three writes: k = 2 uses 6, 7 and 8.
    if (!slots || kSlotInts * k + 2 >= slots->length()) return;
    (*slots)[kSlotInts * k] = x;
    (*slots)[kSlotInts * k + 1] = y;
    (*slots)[kSlotInts * k + 2] = label;
}

void stopPlayer(int32_t k, ZRLibPlayer* player) {
    player->m_animation = -1;
    player->m_loops = -2;
    player->m_finished = 0;
    setSlot(k, -1, -1, -1);
}

bool shows(const ZRLibPlayer* player, int32_t anim) {
    return player && player->m_animation == anim;
}

} // namespace

void WorldAnimShow(int32_t anim, int32_t label, int32_t x, int32_t y, bool follow) {
    if (!levelLoad().hud.worldAnimPlayers) return;
    // The whole set is searched for anim before a free player is taken, because a free one may
    // come earlier than the one already showing it.
    for (int32_t k = 0; k < kWorldAnimPlayerCount; ++k)
        if (shows(worldPlayer(k), anim)) return;
    for (int32_t k = 0; k < kWorldAnimPlayerCount; ++k) {
        ZRLibPlayer* player = worldPlayer(k);
        if (!player || player->m_animation != -1) continue;
        player->m_animation = anim;
        AnimPlayerSetFrame(player, 0);
        player->m_loops = -2;
        player->m_finished = 0;
        setSlot(k, x, y, label);
        int32_t& mask = levelLoad().hud.worldAnimFollowMask;
        // Stopping a player leaves its bit alone, so the bit is written both ways here; otherwise
        // a reused player would inherit the last animation's setting. For k = 2 the bit is 4.
        mask = follow ? (mask | (1 << k)) : (mask & ~(1 << k));
        return;
    }
}

void WorldAnimFind(int32_t anim) {
    for (int32_t k = 0; k < kWorldAnimPlayerCount; ++k)
        if (ZRLibPlayer* player = worldPlayer(k); shows(player, anim)) stopPlayer(k, player);
}

// The anchor kept in the slot is not changed, only the player's own position.
void WorldAnimMove(int32_t anim, int32_t x, int32_t y) {
    for (int32_t k = 0; k < kWorldAnimPlayerCount; ++k) {
        if (ZRLibPlayer* player = worldPlayer(k); shows(player, anim)) {
            player->m_x = x;
            player->m_y = y;
        }
    }
}

void WorldAnimsClear() {
    for (int32_t k = 0; k < kWorldAnimPlayerCount; ++k)
        if (ZRLibPlayer* player = worldPlayer(k)) stopPlayer(k, player);
}

void WorldAnimsDrop() {
    levelLoad().hud.worldAnimPlayers = nullptr;
    levelLoad().hud.worldAnimSlots = nullptr;
}

} // namespace kelvra
