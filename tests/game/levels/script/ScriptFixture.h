#pragma once
// The trigger and level event tests: level trigger data served from memory, a small table of sequences,
// a hero with a 20 x 20 box, and the calls into the HUD and the entity and world code that is not built
// yet recorded as text ("pin+ x y a side id").
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/entities/core/Entity.h"
#include "game/levels/script/LevelEvents.h"
#include "game/levels/script/Sequences.h"
#include "game/levels/script/TriggerDetect.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"

namespace kelvra::test {

inline Bytes trig(int id, int x, int y, int w, int h, int kind, int param, int extra = 0) {
    return record({{31}, {id}, {x}, {y}, {w}, {h}, {kind}, {param}, {extra}});
}
// A scripted event record: its world point, action and three parameters.
inline Bytes scriptedEvent(int id, int x, int y, int action, int p1, int p2, int p3) {
    return record({{69}, {id}, {x}, {y}, {action, 1}, {p1, 1}, {p2, 1}, {p3, 1}});
}

inline std::vector<std::string>& serviceCalls() {
    static std::vector<std::string> calls;
    return calls;
}
inline void recordCall(const char* name, std::initializer_list<int32_t> args) {
    std::ostringstream out;
    out << name;
    for (int32_t a : args)
        out << ' ' << a;
    serviceCalls().push_back(out.str());
}

class ScriptFixture : public LevelLoadFixture {
  protected:
    void SetUp() override {
        LevelLoadFixture::SetUp();
        TriggerRunReset();
        SequencesReset();
        serviceCalls().clear();
        LevelEventServices& s = levelEventServices();
        s.hudPinAdd = [](int32_t x, int32_t y, int32_t a, int32_t side, int32_t id) {
            recordCall("pin+", {x, y, a, side, id});
        };
        s.hudPinRemove = [](int32_t id) { recordCall("pin-", {id}); };
        s.hudSlotStart = [](int32_t e) { recordCall("slot", {e}); };
        s.entityEffectSpawn = [](cEntity* e, int32_t a, int32_t b) { recordCall("effect", {e->type, a, b}); };
        s.entityAssignEvent = [](cEntity* e, int32_t id, int32_t v, int32_t m, int32_t o) {
            recordCall("assign", {e->type, id, v, m, o});
        };
        s.moverTriggerStart = [](cEntity* e, int32_t p, int32_t q) { recordCall("match", {e->type, p, q}); };
        s.heroBaseAnimApply = [](cEntity*, int32_t v) { recordCall("baseAnim", {v}); };
        s.pickupShowerStart = [](int32_t n) { recordCall("random", {n}); };
        installMap(std::vector<std::string>(40, std::string(80, '.')));
        hero = entityWithBox(0, 0, 0, 20, 20);
        hero->type = kHeroType;
        hero->triggerIndex = -1;
        entityTable().heroEntity = hero;
    }
    void TearDown() override {
        LevelEventServicesReset();
        TriggerRunReset();
        SequencesReset();
        LevelLoadFixture::TearDown();
    }

    void load(const Bytes& entry) {
        servePack("/triggers", {{1, entry}});
        ASSERT_TRUE(LevelTriggersLoad());
    }
    // Sequences by id, all idle.
    static void sequenceTable(std::initializer_list<int16_t> ids) {
        EventTables& e = levelLoad().events;
        e.eventIds = newShortArray(static_cast<int32_t>(ids.size()));
        e.eventStates = newShortArray(static_cast<int32_t>(ids.size()));
        int32_t i = 0;
        for (int16_t id : ids) {
            (*e.eventIds)[i] = id;
            (*e.eventStates)[i++] = -1;
        }
    }
    static int16_t sequenceState(int32_t s) { return (*levelLoad().events.eventStates)[s]; }
    // The hero moved from pixel (fromX, y) to (toX, y), its 20 x 20 box standing on its point.
    void moveHero(int32_t fromX, int32_t toX, int32_t y) {
        hero->prevX = fromX * 256;
        hero->prevY = y * 256;
        hero->x = toX * 256;
        hero->y = y * 256;
        hero->boxLeft = toX;
        hero->boxTop = y - 20;
        hero->boxRight = toX + 20;
        hero->boxBottom = y;
    }
    static int count(int entry) { return (*levelLoad().triggers.triggerTouchCount)[10 * entry]; }
    static int16_t word(int entry, int w) { return (*levelLoad().triggers.triggerTable)[10 * entry + w]; }

    cEntity* hero = nullptr;
};

} // namespace kelvra::test
