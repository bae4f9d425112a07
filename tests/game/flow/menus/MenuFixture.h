#pragma once
// Shared set-up of the menu list and popup tests: the game's constant tables, the menu geometry of
// kelvra_vga, the known font in slot 2, texts by id, a button sprite whose row plates (frames 4 and 5)
// and arrows (6-13) are flat colours, the confirm sound as a scripted player, and a picture to paint on.
#include <algorithm>
#include <map>
#include <string>

#include "classlib/vm/StaticClass.h"
#include "game/ConstantTables.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/LevelsState.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/lang/String.h"
#include "tests/game/flow/FlowFixture.h"
#include "tools/lib/PackWriter.h"

namespace kelvra::test {

inline constexpr int32_t kPlateW = 378, kPlateH = 54;
// RGB565 of the button frames: frame 4 (plate), 5 (lit plate), then 6-13 (arrows, pressed forms odd).
inline constexpr uint32_t frameColour(int32_t frame) {
    return 0xFF000000u | uint32_t(0x10 * (frame + 1)) << 16 | uint32_t(0x08 * (frame + 1));
}

class MenuFixture : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        ConstantTablesReset();
        LevelsStaticsReset();
        ASSERT_TRUE(cGameConstantTablesInit());
        ScreenStatics& s = getStaticClass().screen;
        s.menuBoxX = 10;
        s.menuBoxY = 120;
        s.menuBoxWidth = 620;
        s.menuBoxHeight = 320;
        s.menuTitleY = 80;
        s.popupBoxX = 15;
        s.popupBoxWidth = 610;
        s.popupCentreY = 210;
        zrlib().screenWidth = 640;
        zrlib().screenHeight = 480;
        flow().canvas.fontSlots = newObjectArray(nullptr, 3);
        (*flow().canvas.fontSlots)[kMenuFontSlot] = knownFont();
        (*flow().canvas.fontSlots)[1] = knownFont();
        flow().canvas.buttonSprite = buttonSprite();
        screen = picture(640, 480);
        zrlib().currentGraphics = screen->getGraphics();
        servePack("/sounds", {{6, {6}}});
        SoundSystemInit();
        GameSoundSetEnabled(1);
        g_calls.clear();
        clearTextStatics();
        setTexts({});
    }
    void TearDown() override {
        clearTextStatics();
        ConstantTablesReset();
        LevelsStaticsReset();
        getStaticClass().screen = ScreenStatics{};
        FlowFixture::TearDown();
    }

    // Texts by id (the others empty); the known font draws A-E and '_', anything else as its unknown glyph.
    void setTexts(const std::map<int32_t, std::u16string>& texts) {
        std::vector<std::u16string> all(
            texts.empty() ? 300 : std::max<size_t>(300, size_t(texts.rbegin()->first) + 1));
        for (const auto& [id, text] : texts)
            all[size_t(id)] = text;
        servePack("/en", {{0, tools::encodeTextPack(all, u"UTF-8")}});
        PackLoadTextPack(String::initFromCString("/en"), 0);
    }

    static ASprite* buttonSprite() {
        tools::SpriteSource button;
        for (int32_t frame = 0; frame < 14; ++frame) {
            tools::SpriteModule m;
            m.kind = 2;
            m.width = frame < 6 ? kPlateW : 20;
            m.height = frame < 6 ? kPlateH : 20;
            m.colour = frameColour(frame);
            button.modules.push_back(m);
            button.fmodules.push_back({frame, frame < 6 ? 0 : -10, frame < 6 ? 0 : -10, 0});
            button.frames.push_back({1, frame, 0, {0, 0, m.width, m.height}});
        }
        button.flags = tools::fitSpriteFlags(button);
        const std::vector<uint8_t> bytes = tools::encodeSprite(button);
        auto* sprite = newObject<ASprite>();
        return sprite->load(toByteArray(bytes), 0, 0xFFFFFF, true) ? sprite : nullptr;
    }
    static uint16_t rgb565(uint32_t argb) {
        return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
    }

    // A release at (x, y) of the game picture, as the pointer slots leave it.
    static void tap(int32_t x, int32_t y) {
        PointerState& p = flow().pointer;
        p.pointerPressX = kPointerNone;
        p.pointerPressY = kPointerNone;
        p.pointerDragX = kPointerNone;
        p.pointerDragY = kPointerNone;
        p.pointerReleaseX = x;
        p.pointerReleaseY = y;
    }
    static void drag(int32_t x, int32_t y) {
        PointerState& p = flow().pointer;
        p.pointerPressX = x;
        p.pointerPressY = y;
        p.pointerDragX = x;
        p.pointerDragY = y;
        p.pointerReleaseX = kPointerNone;
        p.pointerReleaseY = kPointerNone;
    }
    // The game keys as a fresh frame sees them: `key` went down (-1 none).
    static void keyDown(int32_t key) {
        ZRLib::resetKeys();
        if (key >= 0) VirtualKeyPress(key, kVirtualPress);
    }
    static bool confirmPressed() { return ZRLib::getFirstKeyPressed() == 11; }
    static bool soundPlayed(int32_t id) {
        for (const std::string& c : callsOf(id))
            if (c == "start") return true;
        return false;
    }

    Image* screen = nullptr;
};

} // namespace kelvra::test
