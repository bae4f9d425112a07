#pragma once
// Shared set-up of the level-end screens' tests: the menu fixture's fonts, texts, keys and picture, plus
// fresh world and entity statics, a hero, the feature sprite slots (empty until a test installs
// sprites), the game library's cosine table, and helpers that run the states' messages frame by frame.
#include <cmath>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/flow/menus/LevelResults.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/upgrade/UpgradeScreen.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/WorldState.h"
#include "tests/game/flow/menus/MenuFixture.h"
#include "tools/lib/WorldFixtures.h"

namespace kelvra::test {

inline constexpr int32_t kFeatureSlots = 41;

class EndScreensFixture : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        WorldStaticsReset();
        EntityTableReset();
        EntityConstantsReset();
        LevelLoadStaticsReset();
        ResultsScreenReset();
        UpgradeScreenReset();
        // A quarter-turn cosine table in 8.8, as the math pack holds it.
        IntArray* trig = newIntArray(65);
        for (int32_t i = 0; i <= 64; ++i)
            (*trig)[i] = static_cast<int32_t>(std::lround(256 * std::cos(i * M_PI / 128)));
        zrlib().trigTable = trig;
        world().level.featureSprites = newObjectArray(nullptr, kFeatureSlots);
        zrlib().drawGraphics = zrlib().currentGraphics;
        dropFill();
        hero = newObject<cEntity>();
        entityTable().heroEntity = hero;
        levels().play.currentLevel = 3;
        levels().play.abilityFlag = 1;
        zrlib().frameDelta = 40;
        zrlib().frameCount = zrlib().elapsedTotal = 0;
    }
    void TearDown() override {
        zrlib().trigTable = nullptr;
        zrlib().drawGraphics = nullptr;
        dropFill();
        zrlib().frameDelta = zrlib().frameCount = zrlib().elapsedTotal = 0;
        ResultsScreenReset();
        UpgradeScreenReset();
        LevelLoadStaticsReset();
        EntityTableReset();
        EntityConstantsReset();
        WorldStaticsReset();
        MenuFixture::TearDown();
    }

    // The translucent fill's tile lives in the test's pools: a later test must not find it.
    static void dropFill() {
        zrlib().fillImage = nullptr;
        zrlib().fillBuffer = nullptr;
        zrlib().fillColour = 0;
    }

    static void installSprite(int32_t slot, const tools::SpriteSource& source) {
        const std::vector<uint8_t> bytes = tools::encodeSprite(source);
        auto* sprite = newObject<ASprite>();
        ASSERT_TRUE(sprite->load(toByteArray(bytes), 0, 0xFFFFFF, true));
        (*world().level.featureSprites)[slot] = sprite;
    }

    // The state's message as the machine sends it in state `state` after `previous`.
    static void enter(int32_t state, int32_t previous, void (*handler)(cGame*, int32_t)) {
        StateMachineState& m = flow().machine;
        m.previousState = previous;
        m.currentState = state;
        m.pendingState = -1;
        m.stateSwitchRequested = 0;
        m.stateTime = 0;
        handler(nullptr, kMsgEnter);
    }
    // One update of `ms` milliseconds with `key` pressed in it (-1 none).
    static void update(void (*handler)(cGame*, int32_t), int32_t key = -1, int32_t ms = 40) {
        keyDown(key);
        zrlib().frameDelta = ms;
        handler(nullptr, kMsgUpdate);
        flow().machine.stateTime += ms;
        zrlib().elapsedTotal += ms;
        zrlib().frameCount += 1;
    }
    // The buy key kept down since an earlier frame.
    static void holdKey(int32_t key) {
        ZRLib::resetKeys();
        (*zrlib().frameKeys)[key] = 5;
        (*zrlib().liveKeys)[key] = 5;
    }
    static int32_t requested() {
        return flow().machine.stateSwitchRequested ? flow().machine.pendingState : -1;
    }

    static IntArray* bestRow(int32_t difficulty) {
        return static_cast<IntArray*>((*levels().progress.levelBestPoints)[difficulty]);
    }
    static int32_t& upgrade(int32_t slot) { return (*levels().upgrades.upgradeValues)[slot]; }

    cEntity* hero = nullptr;
};

} // namespace kelvra::test
