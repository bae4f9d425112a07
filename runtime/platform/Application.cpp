/*
 * Runs one application from start to end. init builds the memory pools, the object manager, the
 * garbage collection roots and the canvas callbacks, startApp creates the midlet and starts it,
 * and close takes it all down again. init has to come first, as close does nothing until the pools
 * exist. A repaint runs through paintCurrent, which lets the current canvas draw and then collects
 * garbage, before the backend presents the frame. Key, pointer and notify calls take the same
 * route to the current displayable and are dropped when it is not a Canvas.
 */
#include "runtime/platform/Application.h"

#include "host/Clock.h"
#include "host/Window.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/DisplayBackend.h"
#include "runtime/platform/ProcessShell.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

namespace {

// Canvas code can ask for the size before an Application or its screen image exists; the answer is
// then 0.
int32_t screenWidth() {
    Application* app = getApplication();
    return app && app->screenImage() ? app->screenImage()->getWidth() : 0;
}

int32_t screenHeight() {
    Application* app = getApplication();
    return app && app->screenImage() ? app->screenImage()->getHeight() : 0;
}

// Canvas.repaint: paints and presents at once on the calling thread, and only while the window shows.
// In a scripted run the frame first waits for the input keyed to the frames before it.
void repaintScreen() {
    VmContext& vm = getVmContext();
    Application* app = vm.application;
    if (!vm.visible || !app) return;
    if (host::Window* window = platformState().window.get(); window && window->hasInputScript()) {
        // The region's scope ends with the wait, so the painting below runs outside it.
        SafeRegion blocking;
        window->awaitScriptedInput();
    }
    app->paintCurrent();
    if (vm.displayBackend) vm.displayBackend->present();
}

void setCurrentDisplayable(javax_microedition_lcdui_Displayable* displayable) {
    if (Application* app = getApplication()) app->setCurrent(displayable);
}

} // namespace

Application* getApplication() {
    return getVmContext().application;
}

int64_t wallClockMillis() {
    // Whole seconds, cut from the same clock as the host's: the C library's second count
    // runs off a coarse clock that can lag a few milliseconds behind it.
    const int64_t millis = host::wallClockMillis();
    // The double remainder rounds down for negative times too: 1234 gives 1000, and -1 gives 999
    // as the part to cut, so -1000. A single remainder would round -1 up to 0.
    return millis - (millis % 1000 + 1000) % 1000;
}

Application::Application(ProgramServices services) : m_services(std::move(services)) {}

// After an earlier close this does nothing, because m_poolsCreated is already false.
Application::~Application() {
    close();
}

bool Application::init(std::string& why) {
    DebugPrintf("new MemoryManagers\n");
    createMemoryManagers(kObjectPoolSize, currentVariant().dataPoolSize);
    // Set at once, so that close also cleans up after an init that fails further down.
    m_poolsCreated = true;
    DebugPrintf("new ObjectManager\n");
    m_objects = new ObjectManager(this);
    // The lambda reads the fields at each visit, so later changes to them need no new
    // registration. It captures this, so it must be removed before the Application goes away.
    m_rootHandle = ObjectManager::addRootProvider([this](RootVisitor& visitor) {
        visitor.visit(m_midlet);
        visitor.visit(m_current.load());
        visitor.visit(m_screenImage);
        visitor.visit(m_screenGraphics);
        visitor.visit(m_conversionBuffer);
    });
    DebugPrintf("new StaticClass\n");
    m_midlet = nullptr;
    m_current.store(nullptr);
    m_conversionBuffer = nullptr;
    m_paused = false;
    CanvasHost& host = canvasHost();
    host.screenWidth = &screenWidth;
    host.screenHeight = &screenHeight;
    host.repaint = &repaintScreen;
    host.setCurrent = &setCurrentDisplayable;
    DebugPrintf("Application::init\n");
    // Set before the initialiser runs: if that fails halfway, close still releases the statics it
    // did make.
    m_staticsMade = true;
    if (m_services.initialiseStatics && !m_services.initialiseStatics(why)) return false;
    return true;
}

bool Application::createScreenGraphics(javax_microedition_lcdui_Image* screenImage) {
    // Stored before the graphics object is created, so the image is already a root during that
    // allocation.
    m_screenImage = screenImage;
    DebugPrintf("m_screenGraphics\n");
    m_screenGraphics = javax_microedition_lcdui_Graphics::create(screenImage);
    return m_screenGraphics != nullptr;
}

bool Application::startApp() {
    if (!m_services.createMidlet) return false;
    m_midlet = m_services.createMidlet();
    if (!m_midlet) return false;
    DebugPrintf("Application::startApp\n");
    if (m_services.startApp) m_services.startApp(m_midlet);
    return true;
}

// Leaves m_midlet set, so the midlet stays a root while close stops the threads.
void Application::destoryMIDlet() {
    DebugPrintf("Application::destoryMIDlet\n");
    if (m_midlet) {
        if (m_services.destroyApp) m_services.destroyApp(m_midlet, 1);
    } else {
        DebugPrintf("m_midlet is already NULL.\n");
    }
}

void Application::close(const std::function<bool()>& otherThreadsEnded) {
    if (!m_poolsCreated) return;
    DebugPrintf("Application::close\n");
    destoryMIDlet();
    if (m_services.stopThreads) m_services.stopThreads();
    // A thread that is still running holds references into the pools: they are then left to the end
    // of the process rather than freed under it. What it still uses it reaches through its own stack
    // and the statics; the Application's fields stop being roots, as the Application goes away.
    if (otherThreadsEnded && !otherThreadsEnded()) {
        DebugPrintf("Application::close: a thread did not end; the memory is left to the process exit\n");
        canvasHost() = CanvasHost{};
        removeRoots();
        // Keeps a later close, the destructor's included, from freeing the pools that the running
        // thread still uses.
        m_poolsCreated = false;
        return;
    }
    CanvasHost& host = canvasHost();
    host = CanvasHost{};
    // The root provider is still registered during the final collection, so the fields are cleared
    // first and it reports no objects.
    m_screenImage = nullptr;
    m_screenGraphics = nullptr;
    m_midlet = nullptr;
    m_current.store(nullptr);
    m_conversionBuffer = nullptr;
    if (m_staticsMade) {
        if (m_services.releaseStatics) m_services.releaseStatics();
        classTable().freeReferenceFieldTables();
        m_staticsMade = false;
    }
    if (m_objects) {
        m_objects->gc(gcflags::kFreeAll);
        delete m_objects;
        m_objects = nullptr;
    }
    removeRoots();
    // The pools go last, since the releases and the collection above still work on objects inside
    // them.
    destroyMemoryManagers();
    m_poolsCreated = false;
}

void Application::removeRoots() {
    if (m_rootHandle < 0) return;
    ObjectManager::removeRootProvider(m_rootHandle);
    m_rootHandle = -1;
}

// Loads m_current once, so the type check and the cast see the same displayable even if setCurrent
// changes it in between.
javax_microedition_lcdui_Canvas* Application::currentCanvas() const {
    javax_microedition_lcdui_Displayable* displayable = m_current.load();
    if (!displayable) return nullptr;
    if (!instanceOf(displayable, Cls::javax_microedition_lcdui_Canvas)) return nullptr;
    return static_cast<javax_microedition_lcdui_Canvas*>(displayable);
}

// Without a midlet or a current canvas the call is ignored and m_paused stays false, so a later
// resume does nothing either.
void Application::pause() {
    if (m_paused) return;
    if (!m_midlet || !currentCanvas()) return;
    midletPauseApp();
    hideNotify();
    m_paused = true;
}

void Application::resume() {
    if (!m_paused) return;
    // Returning here keeps m_paused set, so resume can succeed later, once a canvas is current.
    if (!m_midlet || !currentCanvas()) return;
    midletStartApp();
    showNotify();
    m_paused = false;
}

void Application::paintCurrent() {
    javax_microedition_lcdui_Graphics* g = m_screenGraphics;
    if (!g || !m_screenImage) return;
    const int32_t width = m_screenImage->getWidth();
    const int32_t height = m_screenImage->getHeight();
    if (javax_microedition_lcdui_Canvas* canvas = currentCanvas()) {
        // translate adds to the present origin, so one left at (30, 10) is undone by (-30, -10).
        // The clip follows because it is measured from that origin.
        g->translate(-g->getTranslateX(), -g->getTranslateY());
        g->setClip(0, 0, width, height);
        g->setColor(0xFFFFFF);
        canvas->paint(g);
        collectAfterPaint();
    }
    g->setClip(0, 0, width, height);
}

void Application::collectAfterPaint() {
    constexpr int32_t kRequested = 4;
    const bool requested = m_collectionRequested != 0;
    m_collectionRequested = 0;
    if (!m_objects) return;
    if (!currentVariant().collectEverySecondPaint) {
        m_objects->gc(requested ? kRequested : gcflags::kOrdinary);
        return;
    }
    // The first frame raises the count to 1 and returns; the second reaches 2, resets it and
    // collects.
    if (++m_paintedFrameCount < 2) return;
    m_paintedFrameCount = 0;
    m_objects->gc(gcflags::kForced | (requested ? kRequested : 0));
}

void Application::keyPressed(int32_t code) {
    if (auto* canvas = currentCanvas()) canvas->keyPressed(code);
}

void Application::keyReleased(int32_t code) {
    if (auto* canvas = currentCanvas()) canvas->keyReleased(code);
}

void Application::pointerPressed(int32_t x, int32_t y) {
    if (auto* canvas = currentCanvas()) canvas->pointerPressed(x, y);
}

void Application::pointerReleased(int32_t x, int32_t y) {
    if (auto* canvas = currentCanvas()) canvas->pointerReleased(x, y);
}

void Application::pointerDragged(int32_t x, int32_t y) {
    if (auto* canvas = currentCanvas()) canvas->pointerDragged(x, y);
}

void Application::showNotify() {
    if (auto* canvas = currentCanvas()) canvas->showNotify();
}

void Application::hideNotify() {
    if (auto* canvas = currentCanvas()) canvas->hideNotify();
}

// Called by resume for the midlet that already exists, so the startApp service can run more than
// once per midlet.
void Application::midletStartApp() {
    if (m_midlet && m_services.startApp) m_services.startApp(m_midlet);
}

void Application::midletPauseApp() {
    if (m_midlet && m_services.pauseApp) m_services.pauseApp(m_midlet);
}

} // namespace kelvra
