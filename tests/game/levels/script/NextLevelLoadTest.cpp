// The end of level 1 straight into level 2 (event 108, mode 2) in both programs, over the sample data
// set and the real loaders: the load kinds the loading screen runs, in order, the continue keys it waits
// for and the states it requests, and level 2 loaded at the end.
#include <string>
#include <vector>

#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/QvgaScreens.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/loading/LoadingScreenParts.h"
#include "game/levels/script/LevelEvents.h"
#include "gamelib/core/ZRLib.h"
#include "tests/game/levels/loading/QvgaSampleFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kKeyConfirm = 5;

struct Route {
    std::vector<int32_t> kinds;  // the load kinds state 4 ran, in order
    std::vector<int32_t> states; // the states requested
    int32_t waits = 0;           // the loads that waited for the continue key
    bool operator==(const Route&) const = default;
};

std::string describe(const Route& r) {
    std::string out = "kinds";
    for (int32_t k : r.kinds)
        out += " " + std::to_string(k);
    out += ", states";
    for (int32_t s : r.states)
        out += " " + std::to_string(s);
    return out + ", waits " + std::to_string(r.waits);
}

template <class Base> class NextLevelFixture : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        installConstantTables();
        ASSERT_TRUE(cGameConstantTablesInit());
        // Level 2's pendulums swing by the library's table.
        this->installCosineTable();
        game = newObject<cGame>();
        flow().canvas.gameInstance = game;
        if (!zrlib().liveKeys) {
            zrlib().frameKeys = newByteArray(kGameKeyCount);
            zrlib().liveKeys = newByteArray(kGameKeyCount);
        }
        StateHandlersClear();
        if (gameValues().flowForks.qvgaFlow)
            LoadingScreenRegisterQvga();
        else
            LoadingScreenRegister();
    }
    void TearDown() override {
        StateHandlersClear();
        zrlib().trigTable = nullptr;
        flow().canvas.gameInstance = nullptr;
        game = nullptr;
        Base::TearDown();
    }

    // Level 1 loaded and ended into the next level; then state 4 run a frame at a time, key 5 pressed
    // whenever a finished load waits for it, until a state is requested from there.
    Route endLevel1() {
        Route route;
        this->loadLevel();
        levels().play.currentLevel = 1;
        world().map.playMode = 0;
        StateMachineState& m = flow().machine;
        m.pendingState = -1;
        LevelEventEnd(2);
        route.states.push_back(m.pendingState);
        m.currentState = m.pendingState;
        m.pendingState = -1;
        StateDispatch(game, kMsgEnter);
        const TransitionState& t = flow().transition;
        for (int frame = 0; frame < 400 && m.pendingState == -1 && !t.loadFailed; ++frame) {
            if (route.kinds.empty() || route.kinds.back() != t.loadKind) route.kinds.push_back(t.loadKind);
            const bool waiting = t.loadDone && LoadingReleaseKind(t.loadKind);
            route.waits += waiting;
            for (int32_t k = 0; k < kGameKeyCount; ++k)
                (*zrlib().liveKeys)[k] = 0;
            (*zrlib().liveKeys)[kKeyConfirm] = waiting ? 1 : 0;
            ZRLib::updateKeys();
            StateDispatch(game, kMsgUpdate);
        }
        EXPECT_EQ(t.loadFailed, 0);
        EXPECT_EQ(pendingException(), nullptr);
        route.states.push_back(m.pendingState);
        return route;
    }

    cGame* game = nullptr;
};

using VgaNextLevelTest = NextLevelFixture<SampleLevelFixture>;
using QvgaNextLevelTest = NextLevelFixture<QvgaSampleLevelFixture>;

// kelvra_vga restarts into the level in one load; kelvra_qvga, which has no kind 7, releases the level
// (waiting for the key like every release), and its loading state goes on with the level's load.
const struct {
    const char* program;
    Route route;
} kRoutes[] = {
    {"kelvra_vga", {.kinds = {7}, .states = {4, 19}, .waits = 0}},
    {"kelvra_qvga", {.kinds = {4, 3}, .states = {4, 19}, .waits = 1}},
};

void expectLevel2(const Route& route, int row) {
    SCOPED_TRACE(kRoutes[row].program);
    EXPECT_EQ(route, kRoutes[row].route) << describe(route);
    EXPECT_EQ(levels().play.currentLevel, 2);
    EXPECT_NE(entityTable().heroEntity, nullptr) << "level 2 is loaded";
    EXPECT_NE(levelLoad().triggers.triggerTable, nullptr);
    EXPECT_EQ(flow().transition.stateAfterLoad, -1);
}

TEST_F(VgaNextLevelTest, TheNextLevelLoadsByTheProgramsKinds) {
    expectLevel2(endLevel1(), 0);
}

TEST_F(QvgaNextLevelTest, TheNextLevelLoadsByTheProgramsKinds) {
    expectLevel2(endLevel1(), 1);
}

} // namespace
} // namespace kelvra::test
