#pragma once
// kelvra_qvga's front end in process: the 320 x 240 program selected over the flow fixture (its string
// pool numbering included), a picture of that size to paint on, the known font in slots 1 and 2, texts by
// id, the game's constant tables, and interface sprites whose frames are single flat boxes placed from the
// frame's origin.
#include <map>
#include <string>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "game/ConstantTables.h"
#include "game/levels/LevelsState.h"
#include "gamelib/data/TextPack.h"
#include "runtime/lang/String.h"
#include "tests/game/flow/FlowFixture.h"
#include "tools/lib/PackWriter.h"

namespace kelvra::test {

inline constexpr int32_t kQvgaWidth = 320, kQvgaHeight = 240;

// A frame's one box: at (x, y) from the frame's origin, w x h, one colour.
struct FrameBox {
    int32_t frame;
    int32_t x, y, w, h;
    uint32_t colour;
};

// A sprite of `frames` frames, empty but for the boxes given.
inline ASprite* boxFramesSprite(int32_t frames, const std::vector<FrameBox>& boxes) {
    tools::SpriteSource sprite;
    std::vector<const FrameBox*> byFrame(size_t(frames), nullptr);
    for (const FrameBox& b : boxes) {
        byFrame[size_t(b.frame)] = &b;
        tools::SpriteModule m;
        m.kind = 2;
        m.width = b.w;
        m.height = b.h;
        m.colour = b.colour;
        sprite.modules.push_back(m);
    }
    int module = 0;
    for (int32_t f = 0; f < frames; ++f) {
        const FrameBox* b = byFrame[size_t(f)];
        if (!b) {
            sprite.frames.push_back({0, int(sprite.fmodules.size()), 0, {0, 0, 0, 0}});
            continue;
        }
        sprite.frames.push_back({1, int(sprite.fmodules.size()), 0, {b->x, b->y, b->w, b->h}});
        sprite.fmodules.push_back({module++, b->x, b->y, 0});
    }
    sprite.flags = tools::fitSpriteFlags(sprite);
    ASprite* loaded = newObject<ASprite>();
    return loaded->load(toByteArray(tools::encodeSprite(sprite)), 0, 0xFFFFFF, true) ? loaded : nullptr;
}

inline uint16_t rgb565Of(uint32_t argb) {
    return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

class QvgaFlowFixture : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        selectVariant(qvgaVariant());
        installSampleStringPool();
        LevelsStaticsReset();
        ConstantTablesReset();
        ASSERT_TRUE(cGameConstantTablesInit());
        clearTextStatics();
        TextStaticInit();
        CanvasState& c = flow().canvas;
        c.screenWidth = kQvgaWidth;
        c.screenHeight = kQvgaHeight;
        zrlib().screenWidth = kQvgaWidth;
        zrlib().screenHeight = kQvgaHeight;
        c.fontSlots = newObjectArray(nullptr, 3);
        (*c.fontSlots)[1] = knownFont();
        (*c.fontSlots)[2] = knownFont();
        c.imageSlots = newObjectArray(nullptr, 3);
        screen = picture(kQvgaWidth, kQvgaHeight);
        zrlib().currentGraphics = screen->getGraphics();
        game = newObject<cGame>();
    }
    void TearDown() override {
        ConstantTablesReset();
        clearTextStatics();
        LevelsStaticsReset();
        getStaticClass().screen = ScreenStatics{};
        FlowFixture::TearDown();
    }

    // The text pack "/en" loaded: the texts given, the others empty.
    static void setTexts(const std::map<int32_t, std::u16string>& texts) {
        std::vector<std::u16string> all(300);
        for (const auto& [id, text] : texts)
            all[size_t(id)] = text;
        servePack("/en", {{0, tools::encodeTextPack(all, u"UTF-8")}});
        PackLoadTextPack(String::initFromCString("/en"), 0);
    }
    static std::u16string textOf(String* s) {
        return s ? std::u16string(s->chars(), size_t(s->length())) : u"<null>";
    }

    Image* screen = nullptr;
};

} // namespace kelvra::test
