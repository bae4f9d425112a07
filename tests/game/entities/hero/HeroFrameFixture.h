#pragma once
// The hero frame's tests: the entity fixture's open map and hero, the game keys, and the hero's handlers
// replaced by recording ones on request ("input", then "enter 5", "update 5", "paint 5", "leave 5").
#include <string>

#include "game/entities/hero/HeroFrame.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/features/FeatureTables.h"
#include "gamelib/core/ZRLib.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {

class HeroFrameFixture : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        HeroFrameHooksReset();
        HeroStaticsReset();
        EntityStandInReset();
        FeatureTablesReset();
        LevelLoadStaticsReset();
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        zrlib().liveKeys = newByteArray(kGameKeyCount);
    }
    void TearDown() override {
        zrlib().frameKeys = zrlib().liveKeys = nullptr;
        zrlibServices().clock = nullptr;
        HeroFrameHooksReset();
        HeroStaticsReset();
        EntityStandInReset();
        FeatureTablesReset();
        LevelLoadStaticsReset();
        EntityFixture::TearDown();
    }

    // Every hero state and the input checks write to messageTrace(); the input checks run the action
    // given for (-1, -1).
    static void recordHero() {
        messageTrace() = MessageTrace{};
        HeroFrameHooks& h = heroFrameHooks();
        for (HeroStateHandler& handler : h.handlers)
            handler = [](cEntity* e, int32_t message) {
                const int32_t s = message == kMsgPaint && e->stateJustEntered ? e->prevState : e->state;
                MessageTrace& t = messageTrace();
                t.log.push_back(std::string(messageName(message)) + " " + std::to_string(s));
                if (auto it = t.actions.find({s, message}); it != t.actions.end()) it->second(e);
            };
        h.inputChecks = [](cEntity* e) {
            MessageTrace& t = messageTrace();
            t.log.push_back("input");
            if (auto it = t.actions.find({-1, -1}); it != t.actions.end()) it->second(e);
        };
    }

    // Key k held since an earlier frame; -1 releases every key.
    static void holdKey(int32_t k) {
        for (int32_t i = 0; i < kGameKeyCount; ++i)
            (*zrlib().frameKeys)[i] = (*zrlib().liveKeys)[i] = 0;
        if (k >= 0) (*zrlib().frameKeys)[k] = (*zrlib().liveKeys)[k] = 5;
    }

    // One play frame of the hero: the clock, the update and the paint.
    void frame(cEntity* hero, int32_t ms = 40, bool paint = true) {
        stepFrame(ms);
        HeroUpdate(hero);
        if (paint) HeroDraw(hero);
    }
};

} // namespace kelvra::test
