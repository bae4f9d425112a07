#pragma once
// ZRLib: the game library's canvas base class. It owns the game thread's run loop, the frame driver
// that the game's paint calls once per frame, the game keys, and the static helpers the game draws and
// computes with (fixed-point math and geometry, drawing helpers, pixel effects).
//
// All library state lives in one struct (ZRLibStatics, reached through zrlib()), so it can be reached
// from the class ZRLib of kelvra_vga and, later, from the game canvas that carries the library's
// methods in kelvra_qvga. For now the class exists only where the program has a ZRLib class id
// (kelvra_vga).
//
// Threads: the game thread runs the loop and normally every frame; the GUI thread delivers keys, size
// changes, pause and resume, and can run a whole frame itself through resume's repaint. The fields the
// two threads share are atomics; `inFrame` is a test-and-set so only one thread runs a frame at a time,
// and everything a frame writes is published by releasing it.
#include <atomic>
#include <cstdint>

#include "runtime/lang/Runnable.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/vm/Array.h"

namespace kelvra {

class String;
class java_util_Hashtable;
class java_util_Random;
class javax_microedition_lcdui_Display;
class javax_microedition_lcdui_Graphics;
class javax_microedition_lcdui_Image;
class javax_microedition_midlet_MIDlet;

using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

inline constexpr int32_t kGameKeyCount = 20;
inline constexpr int32_t kKeyHeldMax = 126;
inline constexpr int32_t kFirstSoftKey = 18;
inline constexpr int32_t kEffectCount = 12;
// Effect bit masks.
inline constexpr int32_t kScreenBufferEffects = 0x27F; // need the screen buffer
inline constexpr int32_t kScreenEffects = 0x1F;        // mirrored in the active screen effects
inline constexpr int32_t kBlitterEffects = 0xDE0;      // make the sprite painter call the blitter
inline constexpr int32_t kTransformingEffects = 0xD80; // work on the transformed pixels

struct ZRLibStatics {
    // ---- Shared with the GUI thread ----
    std::atomic<int32_t> paused{0};
    std::atomic<int32_t> loopState{0};
    std::atomic<int32_t> resumed{0};
    std::atomic<int32_t> inFrame{0};
    std::atomic<int32_t> screenWidth{240};
    std::atomic<int32_t> screenHeight{320};
    std::atomic<int64_t> frameTime{0};
    std::atomic<int64_t> lastFrameTick{0};

    // ---- Frame driver (written inside a frame) ----
    Graphics* currentGraphics = nullptr;
    Graphics* drawGraphics = nullptr; // what the drawing helpers draw on
    Graphics* paintGraphics = nullptr;
    Graphics* screenGraphics = nullptr; // what setGraphics(null) selects
    javax_microedition_lcdui_Display* display = nullptr;
    javax_microedition_midlet_MIDlet* midlet = nullptr;
    int32_t framePeriod = 40;
    int32_t frameDelta = 0;
    int32_t elapsedTotal = 0;
    int32_t frameCount = 0;

    // ---- Keys ----
    ByteArray* frameKeys = nullptr;
    ByteArray* liveKeys = nullptr; // written by the GUI thread through compare-and-swap
    java_util_Hashtable* keyMapA = nullptr;
    java_util_Hashtable* keyMapB = nullptr;

    // ---- Math ----
    int32_t FIXED_ONE = 256;
    int32_t trigScale = 256;
    int32_t angleQuarter = 64;
    int32_t angleHalf = 128;
    int32_t angleThreeQuarter = 192;
    int32_t angleFull = 256;
    int32_t pi = 804;
    java_util_Random* sharedRandom = nullptr;
    IntArray* trigTable = nullptr;
    IntArray* trigTable2 = nullptr;
    ObjectArray* clipPoints = nullptr; // int[2][2]
    int32_t segmentX = 0, segmentY = 0;
    int32_t curveX = 0, curveY = 0;
    int32_t rectLeft = 0, rectTop = 0, rectRight = 0, rectBottom = 0;
    int32_t scaledX = 0, scaledY = 0;

    // ---- Drawing helpers ----
    int32_t fillColour = 0;
    IntArray* fillBuffer = nullptr;
    Image* fillImage = nullptr;

    // ---- Pixel effects and the screen buffer ----
    int8_t screenBufferEnabled = 1;
    int8_t screenBufferFlag2 = 1;
    int8_t effectsReady = 0;
    int32_t effectFlags = 0;
    int32_t effectStateWords[3] = {0, 0, 0};
    ObjectArray* effectParams = nullptr; // 12 int[] records, some null
    int32_t effectScreenWidth = 0, effectScreenHeight = 0;
    int8_t blitHasAlpha = 0;
    int32_t blitWidth = 0, blitHeight = 0;
    Image* bufferImage = nullptr;
    Graphics* bufferGraphics = nullptr;
    int32_t activeScreenEffects = 0;
    int32_t effectActive = 0;
    int8_t effect1State = 0;
    IntArray* workBuffer1 = nullptr; // shared with the sprite module caches
    IntArray* workBuffer2 = nullptr;
};

ZRLibStatics& zrlib();

// What the library needs from around it. Tests replace entries; null entries use the defaults.
struct ZRLibServices {
    // The 64-bit millisecond tick (default: System.currentTimeMillis over the host tick).
    int64_t (*clock)() = nullptr;
    // Thread.sleep on the game thread.
    void (*sleep)(int64_t milliseconds) = nullptr;
    // Stops every sound channel (the sound channels come later; nothing until then).
    void (*soundStopAll)() = nullptr;
    // Ends the program (default: the MIDlet's notifyDestroyed).
    void (*notifyDestroyed)(javax_microedition_midlet_MIDlet* midlet) = nullptr;
};
ZRLibServices& zrlibServices();
int64_t zrlibNow();

// The class's static initialiser: every field back to its start value, clipPoints a new int[2][2].
void CoreLibraryStaticInit();
// Makes the library's reference statics collector roots and its static initialiser the one the static
// initialiser runs. The program calls it before start-up.
void installGameLibrary();

class ZRLib : public javax_microedition_lcdui_Canvas, public java_lang_Runnable {
  public:
    ZRLib() : ZRLib(Cls::ZRLib) {}

    void* getInterface(int32_t interfaceClassId) override;

    // ---- Canvas entries ----
    void sizeChanged(int32_t width, int32_t height) override;
    void keyPressed(int32_t keyCode) override;
    void keyReleased(int32_t keyCode) override;
    void showNotify() override { resume(); }
    void hideNotify() override { pause(); }
    // The frame driver.
    void paint(Graphics* g) override;

    // ---- The three operations ZRLib adds ----
    // One frame of the game.
    virtual void update(Graphics*) {}
    // The default pause: paused = 1 and all sound channels stop.
    virtual void pause();
    // The default resume (FrameClockResume).
    virtual void resume() { FrameClockResume(); }

    // The game thread's body.
    void run() override;

    void FrameClockResume();
    void initFields() { frameStartTick.store(0); }

    static void setCurrent(javax_microedition_lcdui_Displayable* displayable);
    // frameKeys, liveKeys and the byte-string table become null.
    static void releaseKeys();

    // ---- Keys (GameKeys.cpp) ----
    static int32_t mapKeyCode(int32_t keyCode);
    static void updateKeys();
    static void resetKeys();
    static int32_t isKeyHeld(int32_t k);
    static int32_t isKeyPressed(int32_t k);
    static int32_t isKeyReleased(int32_t k);
    static int32_t getFirstKeyPressed();
    static int32_t getFirstKeyReleased();
    // The key's state this frame: 0 up, 1 pressed, n held for n frames (up to 126), negative released.
    static int32_t getKeyState(int32_t k);

    // ---- Fixed point and geometry (FixedMath.cpp, Geometry.cpp) ----
    static int32_t fixedToInt(int32_t v);
    static int32_t fixedRound(int32_t v);
    static int32_t fixedMul(int32_t a, int32_t b);
    static int32_t fixedDiv(int32_t a, int32_t b);
    static int32_t log2(int32_t v);
    static int32_t sameSign(int64_t a, int64_t b);
    // The cosine of the angle (256 to a turn) from trigTable.
    static int32_t sin(int32_t angle);
    static int32_t quadWeighted(int32_t w0, int32_t w1, int32_t w2, int32_t p1, int32_t p0, int32_t p2);
    static void quadPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t t);
    static int32_t cornerRectsOverlap(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t bx0,
                                      int32_t by0, int32_t bx1, int32_t by1);
    static int32_t clipLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t rx, int32_t ry,
                            int32_t rw, int32_t rh);
    static int32_t clipSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                               int32_t x4, int32_t y4);
    // A random int in [a, b), from the shared generator.
    static int32_t random(int32_t a, int32_t b);

    // ---- Drawing helpers (DrawHelpers.cpp) ----
    static void setGraphics(Graphics* g);
    static void setColor(int32_t r, int32_t g, int32_t b);
    static void setClip(int32_t x, int32_t y, int32_t w, int32_t h);
    static void fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    static void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    static void drawArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start, int32_t arc);
    static void fillArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start, int32_t arc);
    static int32_t convertAnchor(int32_t anchor);
    static void drawString(String* text, int32_t x, int32_t y, int32_t anchor);
    static Image* createRGBImage(IntArray* rgb, int32_t w, int32_t h, bool processAlpha);
    static void drawRGB(Graphics* g, IntArray* rgb, int32_t offset, int32_t scanlength, int32_t x, int32_t y,
                        int32_t w, int32_t h, bool processAlpha);
    static void getRGB(Image* image, IntArray* argb, int32_t offset, int32_t scanlength, int32_t x, int32_t y,
                       int32_t w, int32_t h);
    static void drawRegionClipped(Image* image, int32_t xSrc, int32_t ySrc, int32_t w, int32_t h,
                                  int32_t transform, int32_t x, int32_t y, int32_t anchor);
    static void drawRGBClipped(Graphics* g, int32_t targetW, int32_t targetH, IntArray* rgb,
                               int32_t scanlength, int32_t column, int32_t row, int32_t x, int32_t y,
                               int32_t w, int32_t h, bool processAlpha);
    static void setFillColorAlpha(int32_t argb);
    static void fillRectAlpha(Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h);
    static void gradientFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour1, int32_t colour2,
                             int32_t direction);

    // ---- Pixel effects (PixelEffects.cpp) ----
    static void initScreenBuffer();
    static void resetEffects();
    static void setEffectParamsById(int32_t n);
    static void enableEffect(int32_t n, bool withDefaults);
    // Disables effect n (effect 0 only once its state word is 3).
    static void setEffectParams(int32_t n, bool withDefaults);
    // Inline: the sprite painter asks for every module.
    static int32_t isEffectOn(int32_t n) {
        return n >= 0 && n < 32 && (uint32_t(zrlib().effectFlags) >> n & 1u);
    }
    static int32_t hasActiveEffect();
    static void setScreenEffectActive(int32_t n);
    static void clearScreenEffectActive(int32_t n);
    static int32_t effectModeFlag(int32_t n, bool keyFlag);
    // The work buffer that is not `current`, made on first use with the program's scratch size
    // (LibraryValues) and grown to at least minInts.
    static IntArray* getWorkBuffer(IntArray* current, int32_t minInts = 0);
    static IntArray* transformPixels(IntArray* pixels, int32_t w, int32_t h, int32_t transform);
    static IntArray* regionEffectBlit(Graphics* g, Image* image, int32_t x, int32_t y, int32_t w, int32_t h,
                                      int32_t transform, bool processAlpha, bool keyFlag);
    static void drawScaledImage(Graphics* g, IntArray* rgb, IntArray* buffer, int32_t x, int32_t y, int32_t w,
                                int32_t h, int32_t percent, int32_t alpha, bool processAlpha,
                                bool multiplied);

    // The tick at which the current frame period began; written by the run loop and by resume.
    std::atomic<int64_t> frameStartTick{0};

  protected:
    // For the game canvas, which has a class id of its own.
    explicit ZRLib(Cls cls) : javax_microedition_lcdui_Canvas(cls) {}
};

// Start of the library, from the game MIDlet's startApp: nothing while loopState is 0 or more.
void GameLibraryInit(ZRLib* canvas);

} // namespace kelvra
