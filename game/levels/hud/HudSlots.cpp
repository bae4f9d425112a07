// HUD slots: an opening animation once, the shown animation repeated, and on close a closing animation
// once, at the world position of a scripted event. Animations come in threes per kind k of the event:
// opening 3k + 3, shown 3k + 4, closing 3k + 5.
#include "game/levels/LevelsState.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

constexpr int32_t kMapLayer = 3;
// Words of a scripted event: its world x and y, and its parameter 1 (the kind of slot animation).
constexpr int32_t kEventX = 0, kEventY = 1, kEventKind = 3;
constexpr int32_t kStateOpening = 0, kStateShown = 1, kStateClosing = 2;

struct Slots {
    IntArray* entries;
    IntArray* states;
    IntArray* anims;
    ObjectArray* players;
};

// The slot arrays, or all null unless each holds five slots.
Slots slots() {
    const HudTables& h = levelLoad().hud;
    for (Array* a : {static_cast<Array*>(h.hudSlotEntries), static_cast<Array*>(h.hudSlotStates),
                     static_cast<Array*>(h.hudSlotAnims)})
        if (!a || a->length() < kHudSlotCount) return {};
    return {h.hudSlotEntries, h.hudSlotStates, h.hudSlotAnims, h.hudSlotPlayers};
}

ZRLibPlayer* slotPlayer(const Slots& s, int32_t k) {
    return s.players && k < s.players->length() ? static_cast<ZRLibPlayer*>((*s.players)[k]) : nullptr;
}

bool anyEntry(const Slots& s) {
    if (!s.entries) return false;
    for (int32_t k = 0; k < kHudSlotCount; ++k)
        if ((*s.entries)[k] != -1) return true;
    return false;
}

// Word n of the scripted event table; 0 outside it.
int32_t eventWord(int32_t n) {
    ShortArray* table = levelLoad().triggers.scriptedEventTable;
    return table && n >= 0 && n < table->length() ? (*table)[n] : 0;
}

// Event data can name an animation the slot sprite does not have: such a player is neither advanced nor
// painted (so its slot keeps its state), reported once.
bool playable(const ZRLibPlayer* player) {
    if (animShown(player)) return true;
    if (player && player->m_animation >= 0 && !hudStatics().slotAnimReported) {
        hudStatics().slotAnimReported = 1;
        DebugPrintf("HUD slots: the slot sprite has no animation %d; the slot stays still\n",
                    player->m_animation);
    }
    return false;
}

// Frame 0 of anim, its time restarted. Set directly rather than through the player's frame setter, which
// would read the frame count of an animation the sprite may not have.
void showFromStart(ZRLibPlayer* player, int32_t anim) {
    player->m_animation = anim;
    player->m_aframe = 0;
    player->m_time = 0;
    player->m_finished = 0;
}

} // namespace

void HudSlotStart(int32_t e) {
    const Slots s = slots();
    if (!s.entries) return;
    int32_t k = -1;
    for (int32_t i = 0; i < kHudSlotCount; ++i) {
        if ((*s.entries)[i] == e) return;
        if (k == -1 && (*s.entries)[i] == -1) k = i;
    }
    if (k == -1) return;
    (*s.entries)[k] = e;
    (*s.states)[k] = kStateOpening;
    const int32_t a = eventWord(e + kEventKind) * 3 + 4;
    (*s.anims)[k] = a;
    ZRLibPlayer* player = slotPlayer(s, k);
    if (!player) return;
    if (player->m_finished || player->m_animation != a - 1) {
        showFromStart(player, a - 1);
        player->m_loops = 0;
    }
}

void HudSlotsUpdate() {
    const Slots s = slots();
    if (!anyEntry(s) || levels().play.sequenceActive) return;
    const int32_t viewX = TileLayerViewX(kMapLayer), viewY = TileLayerOrigin(kMapLayer);
    for (int32_t k = 0; k < kHudSlotCount; ++k) {
        const int32_t e = (*s.entries)[k];
        ZRLibPlayer* player = slotPlayer(s, k);
        if (e == -1 || !player) continue;
        // A player with a negative loop count that shows an animation is never done.
        const bool done = player->m_animation < 0 || (player->m_loops >= 0 && player->m_finished);
        if (done && (*s.states)[k] == kStateOpening) {
            (*s.states)[k] = kStateShown;
            const int32_t a = (*s.anims)[k];
            if (player->m_animation != a || player->m_finished) {
                showFromStart(player, a);
                player->m_loops = -2;
            }
        } else if (done && (*s.states)[k] == kStateClosing) {
            // Closes every slot; the later slots are not advanced this frame.
            HudSlotsClear();
            return;
        }
        if (playable(player)) player->update(zrlib().frameDelta);
        player->m_x = eventWord(e + kEventX) - viewX;
        player->m_y = eventWord(e + kEventY) - viewY;
    }
}

void HudSlotsClear() {
    const Slots s = slots();
    if (!s.entries) return;
    for (int32_t k = 0; k < kHudSlotCount; ++k) {
        (*s.entries)[k] = -1;
        (*s.states)[k] = -1;
        ZRLibPlayer* player = slotPlayer(s, k);
        if (player && (player->m_finished || player->m_animation != -1)) {
            player->m_animation = -1;
            player->m_loops = -2;
            player->m_finished = 0;
        }
    }
}

void HudSlotsDraw() {
    const Slots s = slots();
    if (!anyEntry(s) || levels().play.sequenceActive) return;
    for (int32_t k = 0; k < kHudSlotCount; ++k) {
        ZRLibPlayer* player = slotPlayer(s, k);
        if ((*s.entries)[k] != -1 && playable(player)) PlayerRender(player);
    }
}

} // namespace kelvra
