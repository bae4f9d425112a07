#pragma once
// Shared by the lcdui tests: small targets, pixel maps drawn as ASCII pictures, and captured
// diagnostics in which every stack trace shows as "<trace>".
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Debug.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra::test {

using Image = javax_microedition_lcdui_Image;
using Graphics = javax_microedition_lcdui_Graphics;

constexpr uint16_t kWhite = 0xFFFF;

inline void traceAsMarker() {
    runtimeHooks().printStackTrace = [] { DebugPrintf("<trace>\n"); };
}

// One character per pixel, one line per row; pixels not in the legend show as '?'.
inline std::string picture(Image* image, const std::map<uint16_t, char>& legend = {{0, '.'}, {kWhite, '#'}}) {
    pixels::Surface s = image->surface();
    std::string text;
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            auto it = legend.find(s.row(y)[x]);
            text += it == legend.end() ? '?' : it->second;
        }
        text += '\n';
    }
    return text;
}

// A picture written as a raw string that starts on the line after its opening quote.
inline std::string art(const char* text) {
    return text[0] == '\n' ? text + 1 : text;
}

inline uint16_t pixelAt(Image* image, int32_t x, int32_t y) {
    return image->surface().row(y)[x];
}

// A mutable black target and a Graphics over it drawing white.
struct Canvas {
    Image* image;
    Graphics* g;
};

inline Canvas whiteOnBlack(int32_t width, int32_t height) {
    Image* image = Image::createImage(width, height);
    Graphics* g = Graphics::create(image);
    g->setColor(0xFFFFFF);
    return {image, g};
}

// Runs a statement and answers what it printed.
template <class F> std::string printed(F&& body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

class LcduiFixture : public RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        traceAsMarker();
    }
};

class LcduiBothVariantsFixture : public BothVariantsFixture {
  protected:
    void SetUp() override {
        BothVariantsFixture::SetUp();
        traceAsMarker();
    }
};

} // namespace kelvra::test
