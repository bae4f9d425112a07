#pragma once
// The layout tests' set-up: the constant tables, the touch tables, the page strip on its first page, an
// element sprite made by the data builder (animation a has 2 frames, animation 5 has 8; every frame a
// 10 x 10 box), and layout packs built from JSON screens and served as "/layouts".
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ConstantTables.h"
#include "game/flow/layout/Layout.h"
#include "game/levels/LevelsState.h"
#include "runtime/platform/Program.h"
#include "tests/game/flow/FlowFixture.h"
#include "tools/lib/LayoutWriter.h"

namespace kelvra::test {

inline constexpr int kElementAnimations = 16, kEightFrameAnimation = 5;

inline ASprite* elementSprite() {
    tools::SpriteSource sprite;
    tools::SpriteModule box;
    box.kind = 2;
    box.width = box.height = 10;
    box.colour = 0xFFFFFFFFu;
    sprite.modules.push_back(box);
    sprite.fmodules.push_back({0, 0, 0, 0});
    sprite.frames.push_back({1, 0, 0, {0, 0, 10, 10}});
    for (int a = 0; a < kElementAnimations; ++a) {
        const int count = a == kEightFrameAnimation ? 8 : 2;
        sprite.anims.push_back({count, int(sprite.aframes.size())});
        for (int i = 0; i < count; ++i)
            sprite.aframes.push_back({0, 1, 0, 0, 0});
    }
    sprite.flags = tools::fitSpriteFlags(sprite);
    const std::vector<uint8_t> bytes = tools::encodeSprite(sprite);
    ASprite* s = newObject<ASprite>();
    return s->loadDefault(toByteArray(bytes), 0) ? s : nullptr;
}

class LayoutFixture : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        programStopReset();
        LevelsStaticsReset();
        ASSERT_TRUE(cGameConstantTablesInit());
        TouchTables& t = flow().touch;
        for (auto [field, size] : {std::pair{&t.touchRectsScreen1, 44},
                                   {&t.touchRectsScreen2, 12},
                                   {&t.touchRectsSoftkeys, 8},
                                   {&t.touchRectsScreen4, 12},
                                   {&t.touchRectsScreen6, 16},
                                   {&t.touchRectsScreen11, 16},
                                   {&t.touchCentresScreen1, 4},
                                   {&t.touchCentresScreen2, 4}})
            *field = newIntArray(size);
        flow().menus.menuPageScreens = newIntArray(kMenuPageCount);
        flow().layout.menuPageOffsets = newShortArray(kMenuPageCount);
        (*flow().menus.menuPageScreens)[0] = kScreenMainList;
        flow().canvas.layoutElementSprite = elementSprite();
        ASSERT_NE(flow().canvas.layoutElementSprite, nullptr);
    }
    void TearDown() override {
        programStopReset();
        ConstantTablesReset();
        LevelsStaticsReset();
        FlowFixture::TearDown();
    }

    static void serveScreens(const std::vector<std::vector<uint8_t>>& screens) {
        clearPackStatics(); // the same name again is a new pack
        setPackStreamOpener(openSoundFile);
        std::map<int, Bytes> entries;
        for (size_t n = 0; n < screens.size(); ++n)
            entries[int(n)] = screens[n];
        servePack("/layouts", entries);
    }
    // Builds the screens through the data builder, serves them and loads them; the loader's verdict.
    static bool load(const nlohmann::json& screens, std::string* why = nullptr) {
        serveScreens(tools::encodeLayoutScreens(screens, "test"));
        return InterfaceLayoutLoad(why);
    }

    static std::vector<int32_t> tableWords() {
        ShortArray* t = flow().layout.layoutTable;
        std::vector<int32_t> out;
        for (int32_t i = 0; t && i < t->length(); ++i)
            out.push_back((*t)[i]);
        return out;
    }
    static std::vector<int32_t> ints(IntArray* a) {
        std::vector<int32_t> out;
        for (int32_t i = 0; a && i < a->length(); ++i)
            out.push_back((*a)[i]);
        return out;
    }
    // The first record of the screen whose type is `type`, skipping `skip` of them.
    static int32_t recordOf(int32_t screen, int32_t type, int32_t skip = 0) {
        int32_t first = 0, end = 0;
        LayoutScreenRecords(screen, first, end);
        for (int32_t r = first; r < end; r += LayoutRecordWords(LayoutWord(r, 0)))
            if (LayoutWord(r, 0) == type && skip-- == 0) return r;
        return -1;
    }
    // The frame's key snapshot with only key k in `state` (1 pressed this frame, 2 held, -1 released).
    static void keyFrame(int32_t k = -1, int8_t state = 1) {
        for (int32_t i = 0; i < kGameKeyCount; ++i)
            (*zrlib().liveKeys)[i] = 0;
        if (k >= 0) (*zrlib().liveKeys)[k] = state;
        ZRLib::updateKeys();
    }
};

} // namespace kelvra::test
