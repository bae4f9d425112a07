/*
 * Follows a frame from the game's 16-bit buffer to the window, the dump folder and the surface
 * pair. Presenting may happen on any thread: it converts and stretches the buffer, numbers the
 * frame and dumps it if asked. Showing it waits for the GUI thread's next message pass, which is
 * why the window keeps separate presented and shown counts. SurfacePair ends in the same
 * presentation through blt. Screen size and direct-display availability are process-wide settings,
 * so the fixture resets them around each test.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <thread>

#include "host/BackBuffer.h"
#include "host/FrameDump.h"
#include "host/Screen.h"
#include "host/Surfaces.h"
#include "host/Window.h"
#include "tests/host/HostTestSupport.h"

namespace kelvra::host {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;

class PresentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogicalScreenSize(480, 640);
        // Zero by zero means no override: windows then take the logical size of 480 by 640 and
        // frames map 1:1.
        setScreenSizeForTesting(0, 0);
    }
    void TearDown() override {
        setScreenSizeForTesting(0, 0);
        // Restored here as well as in the test that clears it, so a failed assertion there cannot
        // affect later tests.
        setDirectDisplayAvailable(true);
    }

    static std::unique_ptr<Window> open() {
        auto window = Window::create({"Quellmar - Kelvra", {}, true});
        EXPECT_NE(window, nullptr);
        return window;
    }

    // One GUI pass: what the runtime's message pump does.
    static void guiPass(Window& window) {
        // The pass runs until the queue is empty, because showing a frame is driven by message
        // handling.
        Message message;
        while (window.peekMessage(message))
            window.dispatchMessage(message);
    }
};

// A back buffer whose every pixel tells where it is.
std::unique_ptr<BackBuffer> patterned(int32_t width, int32_t height, uint16_t salt = 0) {
    auto buffer = BackBuffer::create(width, height);
    // Rows have no padding, so y * width + x finds the pixel. At 480 by 640 the sum peaks at 11660
    // and does not wrap; a shifted row or column changes the value, and the salt tells frames
    // apart.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            buffer->pixels()[y * width + x] = static_cast<uint16_t>((x * 7 + y * 13) ^ salt);
    return buffer;
}

// Gives an empty frame when the file cannot be read, so the caller's size or pixel comparison
// fails. Rows are read tightly packed and each RGB triple is joined into 0xRRGGBB, the form Frame
// uses.
Frame readPng(const std::string& path) {
    Frame frame;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return frame;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return frame;
    frame.width = static_cast<int32_t>(image.width);
    frame.height = static_cast<int32_t>(image.height);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        frame.pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return frame;
}

TEST(BackBufferTest, IsABlackRgb565BufferOfTheAskedSize) {
    auto buffer = BackBuffer::create(480, 640);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->rowBytes(), 960);
    EXPECT_EQ(BackBuffer::bitsPerPixel(), 16);
    EXPECT_EQ(buffer->pixels()[0], 0);
    EXPECT_EQ(buffer->pixels()[480 * 640 - 1], 0);
    // Bad sizes give null. The last one asks for 2^40 pixels, more than 32-bit arithmetic can
    // count, and must be refused rather than wrap to a small buffer.
    EXPECT_EQ(BackBuffer::create(0, 640), nullptr);
    EXPECT_EQ(BackBuffer::create(480, -1), nullptr);
    EXPECT_EQ(BackBuffer::create(1 << 20, 1 << 20), nullptr);
}

TEST_F(PresentTest, AFrameFromAnotherThreadIsShownInTheNextGuiPass) {
    auto window = open();
    auto buffer = patterned(480, 640);
    std::thread game([&] { EXPECT_TRUE(window->presentBackBuffer(*buffer, StretchMode::Fast)); });
    game.join();
    // Presenting counts at once, even from the game thread.
    EXPECT_EQ(window->presentedFrameCount(), 1u);
    EXPECT_EQ(window->shownFrameCount(), 0u); // not before the GUI thread's pass

    guiPass(*window);
    EXPECT_EQ(window->shownFrameCount(), 1u);
    Frame presented = window->lastPresentedFrame();
    ASSERT_EQ(presented.width, 480);
    ASSERT_EQ(presented.height, 640);
    EXPECT_EQ(presented.number, 1u);
    // 1:1: every pixel is its back-buffer pixel.
    for (int32_t y = 0; y < 640; y += 37)
        for (int32_t x = 0; x < 480; x += 29)
            ASSERT_EQ(presented.at(x, y), rgbFrom565(buffer->pixels()[y * 480 + x]));
    // The samples above tie the frame to the back buffer; this full comparison ties the window's
    // surface to the frame.
    Frame onScreen = window->readWindowSurface();
    EXPECT_EQ(onScreen.width, 480);
    EXPECT_EQ(onScreen.pixels, presented.pixels);

    // A pass without a new frame shows nothing again.
    guiPass(*window);
    EXPECT_EQ(window->shownFrameCount(), 1u);
}

// Both sides are halved, so target (10, 20) reads source (20, 40) and the last pixel (239, 319)
// reads (478, 638). No GUI pass is needed, since the presented frame is ready when the call
// returns.
TEST_F(PresentTest, AnotherScreenSizeStretchesTheFrameOverTheWholeWindow) {
    setScreenSizeForTesting(240, 320);
    auto window = open();
    auto buffer = patterned(480, 640);
    window->presentBackBuffer(*buffer, StretchMode::Fast);
    Frame presented = window->lastPresentedFrame();
    ASSERT_EQ(presented.width, 240);
    ASSERT_EQ(presented.height, 320);
    EXPECT_EQ(presented.at(10, 20), rgbFrom565(buffer->pixels()[40 * 480 + 20]));
    EXPECT_EQ(presented.at(239, 319), rgbFrom565(buffer->pixels()[638 * 480 + 478]));
}

TEST_F(PresentTest, EveryPresentedFrameIsDumpedAsANumberedPng) {
    ScratchFolder scratch;
    std::string folder = scratch / "dumps/vga"; // made when missing
    ScopedEnv dump("KELVRA_FRAME_DUMP", folder.c_str());
    auto window = open();

    // Twenty frames from the game thread while the GUI thread shows none: none is lost.
    std::thread game([&] {
        // Salt i belongs to frame number i + 1, as numbering starts at 1. File 7 is therefore
        // compared with salt 6 below.
        for (uint16_t i = 0; i < 20; ++i)
            window->presentBackBuffer(*patterned(480, 640, i), StretchMode::Fast);
    });
    game.join();
    // The shell's wait notice is drawn on the window and dumped too.
    window->fillRect({0, 0, 480, 640}, 0x000000);
    window->drawText("Please wait", {0, 320, 480, 320}, 0xFF0000);
    // The notice takes the next number after the twenty game frames. The files are looked for
    // straight away, so each dump must be finished when its present call returns.
    EXPECT_EQ(window->present(), 21u);

    for (uint64_t n = 1; n <= 21; ++n)
        EXPECT_TRUE(std::filesystem::exists(frameDumpPath(folder, n))) << n;
    EXPECT_FALSE(std::filesystem::exists(frameDumpPath(folder, 22)));
    // Counting the entries also catches stray files, such as a temporary one left beside the
    // pictures.
    size_t files = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().extension(), ".png");
        ++files;
    }
    EXPECT_EQ(files, 21u);

    Frame seventh = readPng(frameDumpPath(folder, 7));
    ASSERT_EQ(seventh.width, 480);
    EXPECT_EQ(seventh.at(100, 200), rgbFrom565(patterned(480, 640, 6)->pixels()[200 * 480 + 100]));
    Frame notice = readPng(frameDumpPath(folder, 21));
    EXPECT_EQ(notice.pixels, window->lastPresentedFrame().pixels);
    // The notice may ink only the lower half and only in shades of red; the minimum count rules
    // out a blank picture.
    int red = 0;
    for (int32_t y = 0; y < 640; ++y)
        for (int32_t x = 0; x < 480; ++x)
            if (notice.at(x, y) != 0) {
                EXPECT_GE(y, 320);
                EXPECT_EQ(notice.at(x, y) & 0xFFFF, 0u);
                ++red;
            }
    EXPECT_GT(red, 50);
}

TEST_F(PresentTest, ADumpFolderThatCannotBeMadeOnlyStopsTheDumps) {
    ScratchFolder scratch;
    // A regular file stands where the parent folder should be, so making the folder fails whatever
    // rights the tests run with.
    std::string blocker = scratch / "file";
    fclose(fopen(blocker.c_str(), "w"));
    std::string folder = blocker + "/dumps";
    ScopedEnv dump("KELVRA_FRAME_DUMP", folder.c_str());
    ::testing::internal::CaptureStdout();
    // Only the opening is captured: the variable is read and the problem reported there, not at
    // the first frame.
    auto window = open();
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("KELVRA_FRAME_DUMP"), std::string::npos);
    EXPECT_TRUE(window->presentBackBuffer(*patterned(480, 640), StretchMode::Fast));
    EXPECT_EQ(window->presentedFrameCount(), 1u);
}

TEST_F(PresentTest, TheSurfacePairHasAnRgb565BackSurfaceWithRowsOfTwiceItsWidth) {
    setScreenSizeForTesting(240, 320);
    auto window = open();
    auto pair = SurfacePair::create(*window, 480, 640);
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->setCooperativeLevel(true));

    SurfaceDescription back;
    ASSERT_TRUE(pair->back().lock(back));
    // A lock is exclusive and must be paired: a second lock fails, and so does an unlock without a
    // lock.
    EXPECT_FALSE(pair->back().lock(back)); // already locked
    EXPECT_TRUE(pair->back().unlock());
    EXPECT_FALSE(pair->back().unlock());
    EXPECT_EQ(back.width, 480);
    EXPECT_EQ(back.height, 640);
    EXPECT_EQ(back.pitch, 960);
    EXPECT_EQ(back.xPitch, 2);
    EXPECT_EQ(back.bitCount, 16);
    EXPECT_EQ(back.redMask, 0xF800u);
    EXPECT_EQ(back.greenMask, 0x07E0u);
    EXPECT_EQ(back.blueMask, 0x001Fu);

    SurfaceDescription primary;
    ASSERT_TRUE(pair->primary().lock(primary));
    pair->primary().unlock();
    EXPECT_EQ(primary.width, 240);
    EXPECT_EQ(primary.height, 320);
    // The primary's depth is left open beyond a minimum of 16 bits, so its pitch is checked
    // against its own pixel size.
    EXPECT_EQ(primary.pitch, primary.width * primary.xPitch);
    EXPECT_GE(primary.bitCount, 16);

    // A blit stretches the back surface over the primary and presents it.
    auto* pixels = static_cast<uint16_t*>(back.pixels);
    for (int i = 0; i < 480 * 640; ++i)
        pixels[i] = static_cast<uint16_t>(i * 3);
    ASSERT_TRUE(pair->blt());
    Frame presented = window->lastPresentedFrame();
    EXPECT_EQ(presented.number, 1u);
    // The 480 by 640 surface is halved onto the screen, so (5, 7) shows column 10 of row 14.
    EXPECT_EQ(presented.at(5, 7), rgbFrom565(pixels[14 * 480 + 10]));
}

// Losing the surfaces blocks lock and blt but keeps the memory. The marked pixel must still be
// there, at the same address, after the restore.
TEST_F(PresentTest, LostSurfacesRefuseUseUntilRestoredOverTheSameMemory) {
    auto window = open();
    auto pair = SurfacePair::create(*window, 480, 640);
    ASSERT_NE(pair, nullptr);
    SurfaceDescription before;
    pair->back().lock(before);
    pair->back().unlock();
    static_cast<uint16_t*>(before.pixels)[123] = 0xF800;

    pair->loseSurfaces();
    EXPECT_TRUE(pair->back().isLost());
    EXPECT_TRUE(pair->primary().isLost());
    SurfaceDescription during;
    EXPECT_FALSE(pair->back().lock(during));
    EXPECT_FALSE(pair->blt());
    // A refused blit must not use up a frame number either.
    EXPECT_EQ(window->presentedFrameCount(), 0u);

    // Each surface is restored by itself, and both are back before the blit, which needs the pair.
    EXPECT_TRUE(pair->primary().restore());
    EXPECT_TRUE(pair->back().restore());
    SurfaceDescription after;
    ASSERT_TRUE(pair->back().lock(after));
    pair->back().unlock();
    EXPECT_EQ(after.pixels, before.pixels);
    EXPECT_EQ(after.pitch, 960);
    EXPECT_EQ(static_cast<uint16_t*>(after.pixels)[123], 0xF800);
    EXPECT_TRUE(pair->blt());
    // Index 123 is column 123 of row 0, and frames are 1:1 here, so the red mark shows at (123,
    // 0).
    EXPECT_EQ(window->lastPresentedFrame().at(123, 0), 0xFF0000u);
}

// Availability is looked at when a pair is created, so switching it back on lets the next attempt
// succeed with the same window. A zero width is refused even while the display is available.
TEST_F(PresentTest, WithoutTheDirectDisplayNoSurfacePairIsMade) {
    auto window = open();
    EXPECT_EQ(SurfacePair::create(*window, 0, 640), nullptr);
    setDirectDisplayAvailable(false);
    EXPECT_EQ(SurfacePair::create(*window, 480, 640), nullptr);
    setDirectDisplayAvailable(true);
    EXPECT_NE(SurfacePair::create(*window, 480, 640), nullptr);
}

} // namespace
} // namespace kelvra::host
