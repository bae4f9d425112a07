#pragma once
// Shared pieces of the game-flow tests: fresh flow statics and state handlers, the game library's key
// arrays and maps, scripted sound players (from the sound tests' fixture), a recording state handler,
// bitmap fonts made by the data builder, and RGB565 pictures read back by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/StateMachine.h"
#include "gamelib/core/GameKeys.h"
#include "gamelib/sprite/ASprite.h"
#include "host/Files.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/gamelib/sound/SoundFixture.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {

// kelvra_vga as it runs the game's MIDlet: the picture turned onto the portrait screen.
inline const Variant& turnedVga() {
    static const Variant v = [] {
        Variant copy = vgaVariant();
        copy.pictureTurned = true;
        return copy;
    }();
    return v;
}

// A private data folder (KELVRA_HOME) while it lives, for tests whose choices write the save record.
class PrivateDataHome {
  public:
    PrivateDataHome() {
        if (const char* old = std::getenv("KELVRA_HOME")) old_ = old;
        setenv("KELVRA_HOME", folder_.path().c_str(), 1);
        host::reloadFileEnvironment();
    }
    PrivateDataHome(const PrivateDataHome&) = delete;
    PrivateDataHome& operator=(const PrivateDataHome&) = delete;
    ~PrivateDataHome() {
        if (old_.empty())
            unsetenv("KELVRA_HOME");
        else
            setenv("KELVRA_HOME", old_.c_str(), 1);
        host::reloadFileEnvironment();
    }

  private:
    tools::testing::TempFolder folder_;
    std::string old_;
};

inline const char* messageName(int32_t message) {
    static const char* const names[] = {"enter", "update", "paint", "leave"};
    return message >= 0 && message < 4 ? names[message] : "?";
}

class FlowFixture : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // Room for whole pictures in the pools: blocks that fall back to the C heap outlive the test.
        destroyMemoryManagers();
        createMemoryManagers(8 << 20, 8 << 20);
        installSampleStringPool();
        selectVariant(turnedVga());
        FlowStaticsReset();
        StateHandlersClear();
        clearSpriteStatics();
        gameCanvasServices() = GameCanvasServices{};
        ZRLibStatics& lib = zrlib();
        lib.workBuffer1 = lib.workBuffer2 = nullptr;
        lib.frameKeys = newByteArray(kGameKeyCount);
        lib.liveKeys = newByteArray(kGameKeyCount);
        KeyMapInit();
        log.clear();
    }
    void TearDown() override {
        StateHandlersClear();
        FlowStaticsReset();
        clearSpriteStatics();
        gameCanvasServices() = GameCanvasServices{};
        ZRLibStatics& lib = zrlib();
        lib.frameKeys = lib.liveKeys = nullptr;
        lib.workBuffer1 = lib.workBuffer2 = nullptr;
        lib.keyMapA = lib.keyMapB = nullptr;
        lib.currentGraphics = lib.drawGraphics = nullptr;
        lib.display = nullptr;
        lib.midlet = nullptr;
        lib.loopState = 0;
        SoundFixture::TearDown();
    }

    // States whose messages go to the log as "state:message"; `act` runs inside each, after logging.
    void record(std::initializer_list<int32_t> states,
                std::function<void(int32_t state, int32_t message)> act = nullptr) {
        for (int32_t state : states)
            StateHandlerRegister(state, [this, state, act](cGame*, int32_t message) {
                log.push_back(std::to_string(state) + ":" + messageName(message));
                if (act) act(state, message);
            });
    }

    // One frame of the state machine as the library's frame runs it: the key snapshot, the frame time,
    // then FrameUpdate.
    void frame(int32_t milliseconds = 40) {
        ZRLib::updateKeys();
        zrlib().frameDelta = milliseconds;
        FrameUpdate(game);
        EXPECT_EQ(pendingException(), nullptr);
    }

    static Image* picture(int32_t w, int32_t h, int32_t rgb = 0x000000) {
        Image* image = Image::createImage(w, h);
        Graphics* g = image->getGraphics();
        g->setColor(rgb);
        g->fillRect(0, 0, w, h);
        return image;
    }
    static uint16_t pixel(Image* image, int32_t x, int32_t y) {
        return static_cast<uint16_t>((*image->getPixelArray())[y * (image->m_stride / 2) + x]);
    }

    // The box [x0, x1) x [y0, y1) of the pixels that differ from `background`; all 0 when none does.
    struct Box {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const Box&) const = default;
    };
    static Box paintedBox(Image* image, uint16_t background = 0) {
        Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t y = 0; y < image->getHeight(); ++y)
            for (int32_t x = 0; x < image->getWidth(); ++x)
                if (pixel(image, x, y) != background) {
                    box.x0 = std::min(box.x0, x);
                    box.y0 = std::min(box.y0, y);
                    box.x1 = std::max(box.x1, x + 1);
                    box.y1 = std::max(box.y1, y + 1);
                }
        return box.x0 == INT32_MAX ? Box{} : box;
    }

    // The sample data set's touch controls pack ("/controls": entry 0 the controls, entry 1 the banner),
    // which start-up needs; either entry may be left out.
    static void serveControlsPack(bool controls = true, bool banner = true) {
        const std::filesystem::path folder = std::filesystem::path(KELVRA_SOURCE_DIR) / "data" / "controls";
        std::map<int, Bytes> entries;
        if (controls)
            entries[0] = tools::encodeSprite(tools::loadSpriteDescription(folder / "controls_sprite.json"));
        if (banner) entries[1] = tools::encodeSprite(tools::loadSpriteDescription(folder / "banner.json"));
        servePack("/controls", entries);
    }

    cGame* game = nullptr;
    std::vector<std::string> log;
};

// A font of known metrics, made by the data builder: ascent 8, descent 2 (height 10), line spacing 1,
// top 8. Every glyph fills its whole cell (advance x 10 pixels), so a painted text covers exactly its
// measured box: 'A' 4, 'B' 5, 'C' 6, 'D' 4, 'E' 5, '_' 4 wide, the unknown glyph 3, the space 3.
// Palette 0 paints white, palette 1 red.
inline constexpr int32_t kFontHeight = 10, kLineSpacing = 1, kFontTop = 8, kSpaceWidth = 3;
inline int32_t glyphWidth(char c) {
    switch (c) {
    case 'A':
    case 'D':
    case '_':
        return 4;
    case 'B':
    case 'E':
        return 5;
    case 'C':
        return 6;
    default:
        return 3;
    }
}
// The known font as the data builder lays it out: its sprite source and character map.
inline tools::SpriteFont knownFontBuilt() {
    tools::SpriteFontSource source;
    source.ascent = kFontTop;
    source.descent = kFontHeight - kFontTop;
    source.lineSpacing = kLineSpacing;
    auto cell = [](int code, int advance) {
        return tools::FontGlyph{code,
                                advance,
                                kFontHeight,
                                0,
                                kFontTop,
                                advance,
                                std::vector<uint8_t>(size_t(advance * kFontHeight), 255)};
    };
    source.unknown = cell(0, 3);
    for (char c : std::string("ABCDE_"))
        source.glyphs.push_back(cell(c, glyphWidth(c)));
    source.glyphs.push_back(tools::FontGlyph{' ', 0, 0, 0, 0, kSpaceWidth, {}});
    tools::SpriteFont built = tools::buildSpriteFont(source);
    tools::setFontPalettes(built.sprite, {0xFFFFFFFFu, 0xFFFF0000u});
    return built;
}
inline ASprite* knownFont() {
    tools::SpriteFont built = knownFontBuilt();
    ASprite* font = newObject<ASprite>();
    const std::vector<uint8_t> bytes = tools::encodeSprite(built.sprite);
    ByteArray* data = newByteArray(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        (*data)[static_cast<int32_t>(i)] = static_cast<int8_t>(bytes[i]);
    if (!font->load(data, 0, 0xFFFFFF, true)) return nullptr;
    ShortArray* map = newShortArray(static_cast<int32_t>(built.charMap.size()));
    for (size_t i = 0; i < built.charMap.size(); ++i)
        (*map)[static_cast<int32_t>(i)] = built.charMap[i];
    font->setCharMap(map);
    return font;
}

} // namespace kelvra::test
