#pragma once
// The boss and special-type tests: the creature fixture with a hero that only takes state changes (its
// state messages go to the trace recorder) and a 32 x 16 box around its position, records built from their
// 16-bit fields, and the course of states a creature runs through.
#include <functional>
#include <initializer_list>
#include <vector>

#include "game/entities/creatures/BossTypes.h"
#include "game/world/camera/CameraState.h"
#include "tests/game/entities/creatures/CreatureFixture.h"

namespace kelvra::test {

class BossFixture : public CreatureFixture {
  protected:
    void SetUp() override {
        CreatureFixture::SetUp();
        traceType(kHeroType, {.isFamily = true, .moves = false, .boxStep = false});
        hero->health = hero->startHealth = 10;
        hero->setFlag(kFlagOnGround);
        placeHero(600, kStandY);
    }

    void placeHero(int32_t px, int32_t py) {
        hero->x = hero->prevX = px << 8;
        hero->y = hero->prevY = py << 8;
        hero->boxLeft = px - kPoolFrameSide / 2;
        hero->boxTop = py;
        hero->boxRight = px + kPoolFrameSide + kPoolFrameSide / 2;
        hero->boxBottom = py + kPoolFrameSide;
    }

    // A level record: the type byte, the id 0xFFFF, then 16-bit little-endian fields.
    static ByteArray* record(int32_t type, std::initializer_list<int32_t> fields) {
        ByteArray* r = newByteArray(3 + 2 * int32_t(fields.size()));
        (*r)[0] = int8_t(type);
        (*r)[1] = (*r)[2] = int8_t(-1);
        int32_t at = 3;
        for (int32_t f : fields) {
            (*r)[at++] = int8_t(f & 255);
            (*r)[at++] = int8_t((f >> 8) & 255);
        }
        return r;
    }

    // A creature of `type` in slot 1 read from its record.
    cEntity* fromRecord(int32_t (*init)(cEntity*, ByteArray*, int32_t), int32_t type,
                        std::initializer_list<int32_t> fields, int32_t slot = 1) {
        cEntity* e = entityWithBox(slot, 0, 0, 0, 0);
        e->type = type;
        e->health = 1;
        e->lastHitId = -1;
        e->drawParam = e->drawParamTarget = -1;
        init(e, record(type, fields), 0);
        return e;
    }

    // One frame of the creature, then of the hero.
    void both(cEntity* e) {
        frame(e);
        EntityUpdateByType(hero);
    }

    // The states the creature passes through in `frames` frames (or until it has come to `until`), starting
    // with the current one; `each` runs before every frame.
    std::vector<int32_t> course(cEntity* e, int32_t frames, int32_t until = -2,
                                const std::function<void()>& each = {}) {
        std::vector<int32_t> states{e->state};
        for (int32_t n = 0; n < frames && !(states.size() > 1 && e->state == until); ++n) {
            if (each) each();
            both(e);
            if (e->state != states.back()) states.push_back(e->state);
        }
        return states;
    }

    // The hero's trace lines that enter a state.
    static std::vector<std::string> heroEnters() {
        std::vector<std::string> out;
        for (const std::string& l : messageTrace().log)
            if (l.rfind("enter", 0) == 0) out.push_back(l);
        return out;
    }
};

} // namespace kelvra::test
