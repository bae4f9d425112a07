#pragma once
// The movers' tests: the entity fixture with the view at the map's corner, a sprite of 36 animations
// whose 16 x 16 frames (drawn from their top-left corner) carry three anchor pairs each, the mover types
// registered, a pickup table, hand-made level sequences and a craft as the hero.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/movers/Movers.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/script/LevelEvents.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/Emitters.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {

// The gun anchors of every test frame, relative to its corner.
inline constexpr int32_t kGunPairs[3][2] = {{2, 0}, {8, 0}, {14, 0}};

class MoverFixture : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        PlayStaticsReset();
        MoversReset();
        LevelEventServicesReset();
        openMap(0, 0);
        std::vector<tools::RectangleFrame> f = frames();
        for (tools::RectangleFrame& frame : f) {
            frame.markers = {{kGunPairs[0][0], kGunPairs[0][1]},
                             {kGunPairs[1][0], kGunPairs[1][1]},
                             {kGunPairs[2][0], kGunPairs[2][1]}};
            frame.rects = {{0, 0, kPoolFrameSide, kPoolFrameSide}};
        }
        installSprites(tools::rectangleSprite(f));
        ASSERT_TRUE(PickupTableCreate());
        MoverTypesInstall();
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        zrlib().liveKeys = newByteArray(kGameKeyCount);
    }
    void TearDown() override {
        zrlib().frameKeys = zrlib().liveKeys = nullptr;
        MoversReset();
        PlayStaticsReset();
        LevelEventServicesReset();
        EntityFixture::TearDown();
    }

    // ---- Sequences ----
    struct Key {
        int32_t time;
        std::vector<uint8_t> commands;
        int32_t count = -1000; // the command count byte; by default the commands' count
    };
    static std::vector<uint8_t> moveTo(int32_t x, int32_t y) {
        return {21, uint8_t(x & 0xFF), uint8_t((x >> 8) & 0xFF), uint8_t(y & 0xFF), uint8_t((y >> 8) & 0xFF)};
    }
    static std::vector<uint8_t> animation(int32_t a) { return {22, uint8_t(a)}; }
    static std::vector<uint8_t> event113(int32_t id, int32_t value, int32_t mode, int32_t option) {
        std::vector<uint8_t> c{113};
        for (int32_t w : {id, value, mode, option}) {
            c.push_back(uint8_t(w & 0xFF));
            c.push_back(uint8_t((w >> 8) & 0xFF));
        }
        return c;
    }
    static std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    // A track: binding kind, a spare byte, the target word, the keyframe count, the keyframes, the two
    // bytes of the first keyframe's offset (6). `cut` bytes come off before those two.
    static std::vector<uint8_t> trackBytes(int32_t kind, const std::vector<Key>& keys, int32_t cut = 0) {
        std::vector<uint8_t> b{uint8_t(kind), 0, 0, 0, uint8_t(keys.size()), 0};
        for (const Key& k : keys) {
            b.push_back(uint8_t(k.time & 0xFF));
            b.push_back(uint8_t((k.time >> 8) & 0xFF));
            int32_t n = 0;
            for (size_t i = 0; i < k.commands.size();) {
                const uint8_t c = k.commands[i];
                i += c == 21 || c == 23 || c == 24 ? 5
                     : c == 22                     ? 2
                     : c >= 100                    ? 1 + LevelEventArgCount(c)
                                                   : 1;
                ++n;
            }
            b.push_back(uint8_t(k.count == -1000 ? n : k.count));
            b.insert(b.end(), k.commands.begin(), k.commands.end());
        }
        b.resize(b.size() - size_t(cut));
        b.push_back(kFirstKey);
        b.push_back(0);
        return b;
    }
    static constexpr int32_t kFirstKey = 6;

    // The level's sequences: ids and, per sequence, its tracks.
    static void installSequences(const std::vector<int16_t>& ids,
                                 const std::vector<std::vector<std::vector<uint8_t>>>& tracks) {
        EventTables& ev = levelLoad().events;
        ev.eventIds = newShortArray(int32_t(ids.size()));
        ev.eventTracks = newObjectArray(nullptr, int32_t(ids.size()));
        ev.eventStates = newShortArray(int32_t(ids.size()));
        for (size_t s = 0; s < ids.size(); ++s) {
            (*ev.eventIds)[int32_t(s)] = ids[s];
            ObjectArray* list = newObjectArray(nullptr, int32_t(tracks[s].size()));
            for (size_t k = 0; k < tracks[s].size(); ++k) {
                const std::vector<uint8_t>& b = tracks[s][k];
                ByteArray* a = newByteArray(int32_t(b.size()));
                for (size_t i = 0; i < b.size(); ++i)
                    (*a)[int32_t(i)] = int8_t(b[i]);
                (*list)[int32_t(k)] = a;
            }
            (*ev.eventTracks)[int32_t(s)] = list;
        }
    }

    // ---- Entities ----
    // A mover of `type` in slot `slot` with a record of `words` words, the test sprite showing
    // animation `anim`.
    cEntity* mover(int32_t slot, int32_t type, int32_t words = 12, int32_t anim = 0) {
        cEntity* e = creature(slot, type, 0, 0);
        giveSprite(e, anim);
        e->params = newIntArray(words);
        e->health = e->startHealth = 100;
        return e;
    }
    static void word(cEntity* e, int32_t i, int32_t v) { (*e->params)[i] = v; }
    static int32_t word(const cEntity* e, int32_t i) { return (*e->params)[i]; }

    // The craft as the hero, at its start, with the test sprite in level slot 0.
    cEntity* makeCraft() {
        cEntity* c = creature(0, kCraftType, 0, 0);
        entityTable().heroEntity = c;
        Type47RecordInit(c, nullptr, 0);
        return c;
    }

    // Keys held since an earlier frame, or pressed in this one.
    static void keys(std::initializer_list<int32_t> heldKeys, std::initializer_list<int32_t> pressed = {}) {
        for (int32_t i = 0; i < kGameKeyCount; ++i)
            (*zrlib().frameKeys)[i] = (*zrlib().liveKeys)[i] = 0;
        for (int32_t k : heldKeys)
            (*zrlib().frameKeys)[k] = (*zrlib().liveKeys)[k] = 5;
        for (int32_t k : pressed)
            (*zrlib().frameKeys)[k] = (*zrlib().liveKeys)[k] = 1;
    }

    // Live effect records of a kind.
    static int32_t liveRecords(int32_t kind) {
        int32_t n = 0;
        for (int32_t i = 0; i < kPoolRecordCount; ++i)
            if (field(i, poolrec::kKind) == kind) ++n;
        return n;
    }
    // Emitters started since the table was last reset.
    static int32_t emittersStarted() {
        int32_t n = 0;
        for (int32_t o = effectState().emitterListHead; o != -1 && n < 100;
             o = EmitterField(o, emitter::kListNext))
            ++n;
        return n;
    }
    static int32_t droppedPickups() {
        ShortArray* t = world().level.pickups;
        int32_t n = 0;
        for (int32_t i = 0; t && i + kPickupWords <= t->length(); i += kPickupWords)
            if ((*t)[i + pickup::kKind] == pickup::kDropped) ++n;
        return n;
    }
};

} // namespace kelvra::test
