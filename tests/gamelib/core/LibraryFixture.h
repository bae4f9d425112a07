#pragma once
// Shared pieces of the game-library tests: fresh pools and statics, a stand-in for the game canvas, an
// injected clock and sleep, and small RGB565 pictures read back as pixels.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gamelib/core/ZRLib.h"
#include "runtime/lang/Throwable.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/Exceptions.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra::test {

// The game canvas's place in the tests: counts frames and runs what the test gives it as the update.
class TestCanvas : public ZRLib {
  public:
    void update(Graphics* g) override {
        ++updates;
        updatedWith = g;
        if (onUpdate) onUpdate(g);
    }
    int updates = 0;
    Graphics* updatedWith = nullptr;
    std::function<void(Graphics*)> onUpdate;
};

class LibraryFixture : public RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        savedHost_ = canvasHost();
        clearPendingException();
        CoreLibraryStaticInit();
        zrlibServices() = ZRLibServices{};
        zrlibServices().clock = [] { return s_now; };
        zrlibServices().sleep = [](int64_t ms) {
            s_sleeps.push_back(ms);
            s_now += ms;
            if (s_onSleep) s_onSleep();
        };
        s_now = 1000;
        s_sleeps.clear();
        s_onSleep = nullptr;
    }
    void TearDown() override {
        clearPendingException();
        zrlibServices() = ZRLibServices{};
        canvasHost() = savedHost_;
        CoreLibraryStaticInit();
        zrlib().clipPoints = nullptr; // its pool goes away
        RuntimeFixture::TearDown();
    }

    // An RGB565 picture filled with one colour, and a Graphics over it.
    static Image* picture(int32_t w, int32_t h, int32_t rgb = 0xFFFFFF) {
        Image* image = Image::createImage(w, h);
        Graphics* g = image->getGraphics();
        g->setColor(rgb);
        g->fillRect(0, 0, w, h);
        return image;
    }
    static uint16_t pixel(Image* image, int32_t x, int32_t y) {
        return static_cast<uint16_t>((*image->getPixelArray())[y * (image->m_stride / 2) + x]);
    }
    static IntArray* ints(std::vector<int32_t> values) {
        IntArray* a = newIntArray(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*a)[static_cast<int32_t>(i)] = values[i];
        return a;
    }

    static inline int64_t s_now = 0;
    static inline std::vector<int64_t> s_sleeps;
    static inline void (*s_onSleep)() = nullptr;

  private:
    CanvasHost savedHost_;
};

} // namespace kelvra::test
