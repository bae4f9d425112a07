// The HUD and world animation players a level starts with, and the empty HUD pin table.
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/world/WorldState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

constexpr int32_t kHudSlots = 5, kWorldAnimPlayers = 4, kPins = 6, kPinInts = 5;
constexpr int32_t kHudSlotSprite = 28, kWorldAnimSprite = 22, kIndicatorSprite = 32;
constexpr int32_t kHudSlotAnim = 4;

// Answers null when the array cannot be made; the loop condition covers that case.
IntArray* filledInts(int32_t length, int32_t value) {
    IntArray* a = newIntArray(length);
    for (int32_t i = 0; a && i < length; ++i)
        (*a)[i] = value;
    return a;
}

// A player with no animation at (0, 0).
ZRLibPlayer* blankPlayer(ASprite* sprite) {
    auto* player = newObject<ZRLibPlayer>();
    if (!player) return nullptr;
    player->m_sprite = sprite;
    // Animation -1 marks the slot as free: ActiveSlotsDraw passes over such a player.
    player->m_animation = -1;
    player->m_aframe = 0;
    player->m_loops = -2;
    player->m_finished = 0;
    return player;
}

} // namespace

// Makes the HUD slots' players and their parallel arrays, indexed by slot. Entries and states
// start at -1 for empty, and the animation at 4.
void HudPlayersCreate() {
    HudTables& h = levelLoad().hud;
    h.hudSlotPlayers = newObjectArray(nullptr, kHudSlots);
    h.hudSlotEntries = filledInts(kHudSlots, -1);
    h.hudSlotStates = filledInts(kHudSlots, -1);
    h.hudSlotAnims = filledInts(kHudSlots, kHudSlotAnim);
    if (!h.hudSlotPlayers) return;
    for (int32_t i = 0; i < kHudSlots; ++i) {
        auto* player = newObject<ZRLibPlayer>();
        if (!player) return;
        player->setSprite(levelSprite(kHudSlotSprite));
        (*levelLoad().hud.hudSlotPlayers)[i] = player;
    }
}

void ActiveSlotsInit() {
    ASprite* sprite = levelSprite(kWorldAnimSprite);
    // Without the sprite the tables are left untouched; ActiveSlotsDraw paints nothing while there
    // is no player array.
    if (!sprite) return;
    HudTables& h = levelLoad().hud;
    h.worldAnimPlayers = newObjectArray(nullptr, kWorldAnimPlayers);
    // Three words per slot, x, y and label, so 12 in all; a label of -1 paints no text.
    h.worldAnimSlots = filledInts(3 * kWorldAnimPlayers, -1);
    h.worldAnimFollowMask = 0;
    for (int32_t i = 0; h.worldAnimPlayers && i < kWorldAnimPlayers; ++i)
        (*levelLoad().hud.worldAnimPlayers)[i] = blankPlayer(levelSprite(kWorldAnimSprite));
}

void HudIndicatorInit() {
    HudTables& h = levelLoad().hud;
    h.hudStagesLeft = 3;
    h.hudIndicatorAnim = -1;
    h.hudCounter = 0;
    ObjectArray* sprites = world().level.featureSprites;
    // In play mode 1 the indicator's sprite is the third from the end of the feature sprites: 10
    // sprites give slot 7. Without that array the slot is -1. Other modes use a fixed slot.
    const int32_t slot =
        world().map.playMode == 1 ? (sprites ? sprites->length() - 3 : -1) : kIndicatorSprite;
    auto* player = newObject<ZRLibPlayer>();
    if (player) player->init(levelSprite(slot), 0, 0);
    world().level.hudIndicatorPlayer = player;
}

void HudPinTableCreate() {
    // Six pins of five ints in one flat array; -1 throughout marks them unused.
    levelLoad().hud.hudPinTable = filledInts(kPins * kPinInts, -1);
}

} // namespace kelvra
