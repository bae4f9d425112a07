#pragma once
// The game's MIDlet started over small start-up packs made by the data builder: the math tables, a
// splash logo (a 40 x 20 red box), three title pictures (blue, green, yellow), the known font as both
// fonts, a text pack of 300 texts, and the sounds 6 and 25. The frame draws into the canvas's picture.
#include <map>
#include <string>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "game/flow/boot/Boot.h"
#include "game/flow/canvas/Velkaroth.h"
#include "game/flow/loading/Transition.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/platform/Program.h"
#include "tests/game/flow/FlowFixture.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/PngSheet.h"

namespace kelvra::test {

inline constexpr int32_t kLogoWidth = 40, kLogoHeight = 20;
inline constexpr uint32_t kPictureColours[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFFFF00u};
inline constexpr uint16_t kRed565 = 0xF800, kWhite565 = 0xFFFF, kCyanBar565 = 0x0FDF, kBlack565 = 0;

// A sprite whose frames are all one filled box of the given size and colour; the last frame's box has
// `lastColour` when it is not 0.
inline std::vector<uint8_t> boxSprite(int frames, int w, int h, uint32_t colour, uint32_t lastColour = 0) {
    tools::SpriteSource sprite;
    for (uint32_t c : {colour, lastColour ? lastColour : colour}) {
        tools::SpriteModule m;
        m.kind = 2;
        m.width = w;
        m.height = h;
        m.colour = c;
        sprite.modules.push_back(m);
    }
    for (int i = 0; i < frames; ++i) {
        sprite.fmodules.push_back({i == frames - 1 ? 1 : 0, 0, 0, 0});
        sprite.frames.push_back({1, i, 0, {0, 0, w, h}});
    }
    sprite.flags = tools::fitSpriteFlags(sprite);
    return tools::encodeSprite(sprite);
}

inline std::vector<uint8_t> png(int w, int h, uint32_t colour) {
    tools::SheetImage image;
    image.width = w;
    image.height = h;
    image.argb.assign(size_t(w * h), colour);
    return tools::encodePng(image);
}

inline std::vector<uint8_t> intArray(int count) {
    tools::TypedArraySource a;
    a.kind = 2;
    for (int i = 0; i < count; ++i)
        a.values.push_back(256 - i);
    return tools::encodeTypedArray(a);
}

class StartupFixture : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        programStopReset();
        TextStaticInit();
        clearTextStatics();
        TextStaticInit();
        ScreenStatics& s = getStaticClass().screen;
        s.menuBoxWidth = 620;
        s.loadingBarX = 144;
        s.loadingBarY = 340;
        s.loadingSpriteBarY = 370;
        if (serveSounds) servePack("/sounds", {{6, {6}}, {25, {25}}});
        servePack("/math", {{0, intArray(65)}, {1, intArray(65)}});
        servePack("/splash", {{0, boxSprite(1, kLogoWidth, kLogoHeight, 0xFFFF0000u)}});
        servePack("/title", {{0, png(60, 30, kPictureColours[0])},
                             {1, png(60, 30, kPictureColours[1])},
                             {2, png(60, 30, kPictureColours[2])}});
        const tools::SpriteFont font = knownFontBuilt();
        tools::TypedArraySource map;
        map.kind = 1;
        map.values.assign(font.charMap.begin(), font.charMap.end());
        const std::vector<uint8_t> fontBytes = tools::encodeSprite(font.sprite);
        servePack("/fonts", {{0, tools::encodeTypedArray(map)}, {1, fontBytes}, {2, fontBytes}});
        setTexts({});
        gameCanvasServices().libraryInit = [](ZRLib*) {};
        serveControlsPack();
        midlet = newObject<Velkaroth>();
        midlet->startApp();
        game = flow().canvas.midletGame;
        ASSERT_NE(game, nullptr);
        zrlib().currentGraphics = flow().canvas.offscreenGraphics;
        GameSoundSetEnabled(1);
        g_calls.clear();
    }
    void TearDown() override {
        programStopReset();
        clearTextStatics();
        FlowFixture::TearDown();
    }

    // The text pack "/en": 300 texts, "A" unless given.
    static void setTexts(const std::map<int, std::u16string>& texts) {
        std::vector<std::u16string> all(300, u"A");
        for (const auto& [id, text] : texts)
            all[size_t(id)] = text;
        servePack("/en", {{0, tools::encodeTextPack(all, u"UTF-8")}});
    }

    Image* screen() const { return flow().canvas.offscreenImage; }

    // The ten tips from `firstTip` all `tip`, the prompt "C", the text pack loaded and the release (kind
    // 4) entered towards the main menu.
    static void releaseEnter(const std::u16string& tip, int32_t firstTip) {
        std::map<int, std::u16string> texts;
        for (int id = firstTip; id < firstTip + 10; ++id)
            texts[id] = tip;
        texts[24] = u"C";
        setTexts(texts);
        PackLoadTextPack(String::initFromCString("/en"), 0);
        flow().transition.nextLoadKind = kLoadKindRelease;
        flow().transition.stateAfterLoad = kStateMainMenu;
        flow().machine.currentState = kStateLoading;
        flow().machine.stateJustEntered = 1;
    }

    Velkaroth* midlet = nullptr;
    // Set to false before SetUp to start without the sound pack.
    bool serveSounds = true;
};

} // namespace kelvra::test
