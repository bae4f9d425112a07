// A whole program for the scripted-input check: kelvra_vga's set-up with the turned window, running a
// MIDlet whose canvas (a game-library canvas on the game library's own thread) writes one log line for
// every frame that sees something: the game keys pressed or released in that frame and the stylus
// events that reached the canvas before it. A script's events keyed to frame N must show in frame N + 1.
//
// usage: KELVRA_INPUT_SCRIPT=FILE script_probe
#include <mutex>
#include <string>

#include "classlib/lcdui/Display.h"
#include "classlib/midlet/MIDlet.h"
#include "game/flow/GameServices.h"
#include "gamelib/core/GameKeys.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {
namespace {

// The stylus events come on the GUI thread; the frame takes them on the game thread. Kept outside the
// canvas, whose memory is the collector's.
std::mutex g_pointerLock;
std::string g_pointerEvents;
int32_t g_frame = 0;

void notePointer(const char* what, int32_t x, int32_t y) {
    std::lock_guard<std::mutex> guard(g_pointerLock);
    g_pointerEvents += " " + std::string(what) + " " + std::to_string(x) + "," + std::to_string(y);
}

class ProbeCanvas : public ZRLib {
  public:
    ProbeCanvas() : ZRLib(Cls::cGame) {}

    void update(Graphics* g) override {
        const int32_t frame = ++g_frame;
        std::string seen;
        if (ByteArray* keys = zrlib().frameKeys) {
            for (int32_t k = 0; k < kGameKeyCount; ++k) {
                const int32_t state = (*keys)[k];
                if (state == 1) seen += " pressed " + std::to_string(k);
                if (state < 0) seen += " released " + std::to_string(k);
            }
        }
        {
            std::lock_guard<std::mutex> guard(g_pointerLock);
            seen += g_pointerEvents;
            g_pointerEvents.clear();
        }
        if (!seen.empty()) DebugPrintf("probe frame %d:%s\n", frame, seen.c_str());
        if (g) {
            g->setColor((frame * 0x0A1B2C) & 0xFFFFFF);
            g->fillRect(0, 0, getWidth(), getHeight());
        }
    }

    void pointerPressed(int32_t x, int32_t y) override { notePointer("press", x, y); }
    void pointerDragged(int32_t x, int32_t y) override { notePointer("drag", x, y); }
    void pointerReleased(int32_t x, int32_t y) override { notePointer("release", x, y); }
};

class ProbeMidlet : public javax_microedition_midlet_MIDlet {
  public:
    ProbeMidlet() : javax_microedition_midlet_MIDlet(Cls::Velkaroth) {
        void* const fields[] = {&properties, &canvas};
        registerReferenceFields(this, fields, 2);
    }

    void startApp() override {
        if (!canvas) {
            canvas = newObject<ProbeCanvas>();
            javax_microedition_lcdui_Display* display = javax_microedition_lcdui_Display::getDisplay(this);
            if (!canvas || !display) return;
            ZRLibStatics& s = zrlib();
            s.display = display;
            s.midlet = this;
            s.loopState = -1;
            KeyMapInit();
            GameLibraryInit(canvas);
        }
        canvas->resume();
    }
    void destroyApp(int32_t) override { zrlib().loopState = -1; }

    ProbeCanvas* canvas = nullptr;
};

Object* createProbeMidlet() {
    ProbeMidlet* midlet = newObject<ProbeMidlet>();
    if (midlet) midlet->init();
    return midlet;
}

} // namespace
} // namespace kelvra

int main() {
    using namespace kelvra;
    static const Variant turned = [] {
        Variant v = vgaVariant();
        v.pictureTurned = true;
        return v;
    }();
    ProgramServices services = gameServices();
    services.createMidlet = &createProbeMidlet;
    return runProgram(turned, services);
}
