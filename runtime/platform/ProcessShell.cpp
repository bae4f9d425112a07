/*
 * Brings the program up, runs it and takes it down, for a threaded and a one-thread variant.
 * InitInstance makes the window, then startPlatform opens the display, starts the runtime and
 * pumps messages once. After that RunMainLoop repeats mainLoopPass, or RunMainLoopQvga hands the
 * thread to the game, whose sleeps come back through frameStepQvga. The steps share
 * platformState() and the VM context, whose running flag ends the threaded loop. StopRuntime frees
 * the Application and the display backend; ShutdownPlatform calls it and also restores the
 * orientation and the task bar.
 */
#include "runtime/platform/ProcessShell.h"

#include "host/TextCodec.h"
#include "runtime/io/BusyIndicator.h"

#include <cstdlib>
#include <cstring>

#include "host/Browser.h"
#include "host/Clock.h"
#include "host/Files.h"
#include "host/HostLog.h"
#include "host/Instance.h"
#include "host/Language.h"
#include "host/MessageBox.h"
#include "host/Messages.h"
#include "host/Power.h"
#include "host/Screen.h"
#include "host/Shell.h"
#include "host/Window.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/Thread.h"
#include "runtime/lang/Throwable.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Application.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/DisplayBackend.h"
#include "runtime/platform/InputMapping.h"
#include "runtime/platform/PlatformMessages.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

using namespace host;

namespace {

// Lets the other registered threads run to their end (GUI thread's part of the shut-down): it sleeps
// through Thread.sleep, so a collection a game thread starts meanwhile is not held up by us.
bool waitForOtherThreads(VmContext& vm, uint32_t waitMs) {
    const uint32_t start = realTickCount();
    // The one slot left is the calling thread's own, so a count of 1 means the others have ended.
    // Giving up after waitMs stops nothing: the remaining threads are still registered when false
    // is returned.
    while (ThreadSlotCount(vm) > 1) {
        if (realTickCount() - start > waitMs) return false;
        java_lang_Thread::sleep(5);
    }
    return true;
}

// Returned by reference so that setProcessExit can replace the stored pointer.
ProcessExit& processExit() {
    static ProcessExit exit = &std::exit;
    return exit;
}

} // namespace

PlatformState& platformState() {
    static PlatformState state;
    return state;
}

void resetPlatformState() {
    PlatformState& state = platformState();
    // The window goes before the instance lock, and both go before the assignment puts the other
    // fields back to their defaults.
    state.window.reset();
    state.instanceLock.reset();
    state = PlatformState{};
}

std::string getProgramFolder() {
    std::string path = kProgramPath;
    // Cuts after the last backslash and keeps it, so a file name can be appended directly: the
    // path ending in Kelvra\kelvra.exe becomes one ending in Kelvra\. Without a backslash, npos +
    // 1 wraps to 0 and the result is empty.
    return path.substr(0, path.rfind('\\') + 1);
}

bool openDebugLog() {
    PlatformState& state = platformState();
    const std::optional<std::string> disk = diskPathOf(state.programFolder + "log.txt");
    if (!disk) return false;
    // The stored handle is standard output itself, so it is flushed and forgotten, not closed;
    // freopen closes the old file on its own.
    if (state.logFile) {
        std::fflush(state.logFile);
        state.logFile = nullptr;
    }
    state.logFile = std::freopen(disk->c_str(), "w+", stdout);
    return state.logFile != nullptr;
}

bool InitInstance(int32_t showCommand) {
    PlatformState& state = platformState();
    // The device screen is the program's logical screen, so a present is 1:1.
    setLogicalScreenSize(state.logicalWidth, state.logicalHeight);
    WindowOptions options;
    options.title = kWindowTitle;
    options.proc = &MainWndProc;
    options.visible = true;
    options.turned = currentVariant().pictureTurned;
    state.window = Window::create(std::move(options));
    if (!state.window) return false;
    Window& window = *state.window;
    window.setForeground();
    // A refused full-screen request is only logged; the window is shown all the same.
    const bool fullScreen =
        shellFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    DebugPrintf("InitInstance: SHFullscreen returned %d.\n", fullScreen ? 1 : 0);
    window.show(showCommand);
    return true;
}

void reportStartFailure(const std::string& reason) {
    PlatformState& state = platformState();
    DebugPrintf("Start-up failed: %s\n", reason.c_str());
    std::string line = std::string(currentVariant().program) + ": " + reason;
    if (state.settings.debugLog) {
        if (const std::optional<std::string> log = diskPathOf(state.programFolder + "log.txt"))
            line += " (the log is " + *log + ")";
    }
    writeTerminalLine(line);
    // Shown after the shut-down, so no collection can be waiting for this thread while the box is open.
    messageBox(nullptr, reason, kWindowTitle, MB_OK | MB_ICONHAND);
}

int32_t startPlatform(VmContext& vm) {
    PlatformState& state = platformState();
    // The display has to be open before the runtime starts, because startScreen builds the screen
    // image over the back buffer of vm.displayBackend.
    if (!openDisplay(vm, state.window.get(), state.settings.displayMode, state.logicalWidth,
                     state.logicalHeight)) {
        ShutdownPlatform();
        reportStartFailure("the display could not be set up as \"" +
                           utf8FromUtf16(state.settings.displayMode) + "\"");
        return -1;
    }
    LocalizedPlatformMessages(primaryLanguage(userDefaultUILanguage()));
    if (!(currentVariant().multithreaded ? StartRuntime(vm) : StartRuntimeQvga(vm))) {
        ShutdownPlatform();
        reportStartFailure(state.startFailure.empty() ? "the runtime could not be started"
                                                      : state.startFailure);
        return -1;
    }
    // Filled only once the runtime has started; until then PowerQueueRead and OrientationCheck
    // find no Application to pause or resume.
    state.application = vm.application;
    // The threaded program shows a busy indicator on the window while an HTTP request runs.
    if (currentVariant().multithreaded) setBusyIndicatorPainter(&paintBusyIndicator);
    if (!PumpMessages()) return state.exitCode;
    state.window->setForeground();
    shellFullScreen(*state.window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    return 0;
}

// Swaps the outer two bytes of the colour and keeps the green one: 0x00FF8040 becomes 0x4080FF. A
// frame without text, or a call before the window exists, draws nothing.
void paintBusyIndicator(const BusyIndicatorFrame& frame) {
    host::Window* window = platformState().window.get();
    if (!window || !frame.text) return;
    // The frame's colour is the device's 0x00BBGGRR; the window takes 0xRRGGBB.
    const uint32_t rgb = (frame.colour & 0xFF) << 16 | (frame.colour & 0xFF00) | (frame.colour >> 16 & 0xFF);
    // Leaves the same margin on both sides: a client width of 480 with x = 20 gives 440. From x =
    // 240 on nothing would remain, so the full client width is used instead.
    const int32_t width = window->clientWidth() - 2 * frame.x;
    window->drawText(host::utf8FromUtf16(std::u16string_view(frame.text, size_t(frame.length))),
                     {frame.x, frame.y, width > 0 ? width : window->clientWidth(), 40}, rgb);
    window->present();
}

bool StartRuntime(VmContext& vm) {
    PlatformState& state = platformState();
    auto stop = [&state](std::string reason) {
        DebugPrintf("StartRuntime: %s\n", reason.c_str());
        state.startFailure = std::move(reason);
        return false;
    };
    vm.isPocketPC = isPocketPC() != 0;
    // The GUI thread takes slot 0 at once; its Thread object follows when the pools exist.
    if (registerCurrentThread(nullptr, 0) < 0) return stop("the thread table has no room for the GUI thread");
    vm.stopTheWorld = false;
    vm.lastCollectionTick = realTickCount();

    // Published in the VM context before init, so that when a later step fails, the caller's
    // ShutdownPlatform reaches it through StopRuntime and frees it. Nothing is deleted on the
    // failure paths here.
    auto* app = new Application(state.services);
    vm.application = app;
    std::string why;
    const bool initialised = app->init(why);
    // Done before the result of init is looked at, so a failed start can also pass here; a null
    // Thread simply leaves the slot without an object. The table lock is held while the slot is
    // filled.
    if (java_lang_Thread* thread = java_lang_Thread::create()) {
        thread->setCollectable(false);
        const int32_t slot = currentThreadSlot();
        std::lock_guard lock(vm.threadTableLock);
        if (slot >= 0) vm.threads[slot].thread = thread;
    }
    if (!initialised) {
        DebugPrintf("StartRuntime: start-up stopped: %s\n", why.c_str());
        state.startFailure = why;
        return false;
    }
    if (!startScreen(vm, *app, why)) return stop(why);
    if (!app->startApp()) return stop("no MIDlet to start");
    return true;
}

bool startScreen(VmContext& vm, Application& app, std::string& why) {
    PlatformState& state = platformState();
    vm.backBuffer = vm.displayBackend ? vm.displayBackend->backBuffer() : nullptr;
    auto* screen = newObject<javax_microedition_lcdui_Image>();
    if (!screen || !screen->initOverBuffer(state.logicalWidth, state.logicalHeight, vm.backBuffer)) {
        why = "no screen image";
        return false;
    }
    // The back buffer starts as a fresh mutable image does.
    if (javax_microedition_lcdui_Image* blank =
            javax_microedition_lcdui_Image::createImage(state.logicalWidth, state.logicalHeight)) {
        // One block copy is right only when both surfaces have the same pitch and height;
        // otherwise the buffer is left as it is, which is not a failure. The pitch counts pixels
        // of two bytes: 480 by 640 rows gives 614400 bytes.
        const pixels::Surface from = blank->surface();
        const pixels::Surface to = screen->surface();
        if (!from.empty() && !to.empty() && from.pitch == to.pitch && from.height == to.height)
            std::memcpy(to.pixels, from.pixels,
                        static_cast<size_t>(from.pitch) * static_cast<size_t>(from.height) * 2);
    }
    if (!app.createScreenGraphics(screen)) {
        why = "no graphics for the screen image";
        return false;
    }
    return true;
}

bool StartRuntimeQvga(VmContext& vm) {
    PlatformState& state = platformState();
    auto* app = new Application(state.services);
    vm.application = app;
    std::string why;
    // The screen is not attempted after a failed init, and whichever step failed has left its
    // reason in why.
    if (!app->init(why) || !startScreen(vm, *app, why)) {
        DebugPrintf("StartRuntime: start-up stopped: %s\n", why.c_str());
        state.startFailure = why;
        return false;
    }
    return true;
}

// Runs deep inside the game's own run, with no main loop to hand a quit back to, so the process
// ends from here. If a replacement exit function returns, the step returns without sleeping. A
// time of 0 still handles the waiting messages.
void frameStepQvga(uint32_t milliseconds) {
    PlatformState& state = platformState();
    if (state.instanceLock && state.instanceLock->pollFrontRequests() > 0 && state.window)
        state.window->setForeground();
    if (!PumpMessages()) {
        processExit()(state.exitCode);
        return;
    }
    if (milliseconds > 0) sleepMs(milliseconds);
}

void setProcessExit(ProcessExit exit) {
    processExit() = exit ? exit : &std::exit;
}

void RunMainLoopQvga(VmContext& vm) {
    PlatformState& state = platformState();
    if (Application* app = vm.application; app && app->startApp()) {
        // The game's canvas is the current Displayable and its Runnable; the MIDlet's is the fall-back.
        java_lang_Runnable* runnable = asRunnable(app->current());
        if (!runnable) runnable = asRunnable(app->midlet());
        // startApp may already have left an exception pending; run is then skipped and the report
        // below covers that case too.
        if (runnable && !pendingException()) runnable->run();
        if (java_lang_Throwable* thrown = pendingException()) {
            // Nothing above the loop catches it: the run ends as a failure, not as a normal end.
            const Class* record = classTable().classOf(thrown);
            DebugPrintf("RunMainLoop: uncaught %s\n", record && record->name ? record->name : "throwable");
            if (thrown->backtrace) DebugPrintf("%s\n", toCText(thrown->backtrace).c_str());
            clearPendingException();
            state.exitCode = -1;
        }
    } else {
        DebugPrintf("RunMainLoop: no MIDlet to start\n");
        state.exitCode = -1;
    }
    vm.running = false;
    StopRuntime(vm);
}

// One pass handles power changes, then messages, then the orientation, and ends with two sleeps of
// 5 ms, so an idle loop makes at most about 100 passes a second. After a failed pump the pass must
// stop at once, because the shut-down has already freed the Application.
bool mainLoopPass(VmContext& vm) {
    PlatformState& state = platformState();
    PowerQueueRead();
    if (state.instanceLock && state.instanceLock->pollFrontRequests() > 0 && state.window)
        state.window->setForeground();
    if (!PumpMessages()) return false;
    if (vm.visible && state.settings.orientationCheck) OrientationCheck();
    {
        // The game thread's collections need not wait for the GUI thread's pause.
        SafeRegion pausing;
        sleepMs(5);
    }
    java_lang_Thread::sleep(5);
    return true;
}

void RunMainLoop(VmContext& vm) {
    while (vm.running) {
        // Returns without StopRuntime, since the quit that ended the pass has already gone through
        // it.
        if (!mainLoopPass(vm)) return;
    }
    StopRuntime(vm);
}

void StopRuntime(VmContext& vm) {
    // Each pointer is cleared once its object is released, so a second call, such as
    // ShutdownPlatform after RunMainLoop has ended, skips both blocks.
    vm.running = false;
    if (Application* app = vm.application) {
        // The game's threads are let run out of their loops after destroyApp instead of being frozen
        // where they stand, so that freeing the pools never pulls memory from under a running thread.
        const uint32_t waitMs = platformState().settings.threadEndWaitMs;
        app->close([&vm, waitMs] { return waitForOtherThreads(vm, waitMs); });
        // Unpublished before it is freed: a thread that outlived the wait finds no Application.
        vm.application = nullptr;
        platformState().application = nullptr;
        delete app;
        // The GUI thread keeps its slot until now because waitForOtherThreads counts it as the one
        // that remains.
        unregisterCurrentThread();
    }
    if (vm.displayBackend) {
        vm.displayBackend->close();
        delete vm.displayBackend;
        vm.displayBackend = nullptr;
    }
    // The pointer came from the backend just deleted, so it must not outlive it.
    vm.backBuffer = nullptr;
}

void ShutdownPlatform() {
    PlatformState& state = platformState();
    if (state.shutDownDone) return;
    PowerNotifyStop();
    StopRuntime(getVmContext());
    DisplayOrientationSet(state.savedOrientation);
    // Flushed after StopRuntime so that lines logged during the teardown reach the file as well.
    if (state.logFile) {
        std::fflush(state.logFile);
        state.logFile = nullptr;
    }
    showTaskBar(false);
    showTaskBar(true);
    invalidateAllWindows();
    state.shutDownDone = true;
}

uint32_t DisplayOrientationGet() {
    return displayOrientation();
}

void DisplayOrientationSet(uint32_t orientation) {
    setDisplayOrientation(orientation);
}

// Correction and resume happen in different passes. With 0 wanted and 1 found, this call pauses
// the game, draws the notice, sets 0 and answers 0; the next call reads 0, resumes the game and
// answers 1.
int32_t OrientationCheck() {
    PlatformState& state = platformState();
    Application* app = state.application;
    if (DisplayOrientationGet() == state.wantedOrientation) {
        if (app && app->paused()) app->resume();
        return 1;
    }
    if (app && !app->paused()) app->pause();
    PlatformMessageDraw();
    DisplayOrientationSet(state.wantedOrientation);
    return 0;
}

void PlatformMessageDraw() {
    PlatformState& state = platformState();
    if (!state.window) return;
    const int32_t width = getSystemMetrics(SM_CXSCREEN);
    const int32_t height = getSystemMetrics(SM_CYSCREEN);
    Window& window = *state.window;
    window.moveWindow(0, 0, width, height);
    window.fillRect({0, 0, width, height}, 0x000000);
    // The lower half takes whatever the division leaves, so no row is lost: a height of 640 gives
    // y = 320 and 320 rows, 641 gives y = 320 and 321 rows.
    window.drawText(getPlatformMessage(kWaitNoticeMessage), {0, height / 2, width, height - height / 2},
                    0xFF0000);
    window.present();
}

void PowerNotifySetup() {
    // A second set-up does nothing, just as PowerNotifyStop does nothing when no request is
    // active.
    if (powerNotificationsRequested()) return;
    requestPowerNotifications(PBT_TRANSITION);
}

void PowerNotifyStop() {
    if (powerNotificationsRequested()) stopPowerNotifications();
}

void PowerQueueRead() {
    Application* app = platformState().application;
    PowerBroadcast broadcast;
    // Drains the whole queue in order, so a suspend followed by a power-on in one pass pauses and
    // then resumes. Messages are taken off even when there is no Application to act on them.
    while (readPowerNotification(broadcast)) {
        if (broadcast.message != PBT_TRANSITION) continue;
        // Tested first, so a broadcast carrying the on flag together with an idle flag counts as
        // on.
        if (broadcast.flags & POWER_STATE_ON) {
            if (app && app->paused()) app->resume();
        } else if (broadcast.flags & (POWER_STATE_IDLE | POWER_STATE_SUSPEND | POWER_STATE_UNATTENDED)) {
            if (app && !app->paused()) app->pause();
        }
    }
}

void notifyDestroyed() {
    // Only the flag changes here: StopRuntime waits for the other threads to end, and a game
    // thread calling this would be one of them.
    getVmContext().running = false;
}

int32_t platformRequest(std::u16string_view url) {
    // A result of 0 means the browser did not start, so the program keeps running.
    if (startBrowser(url) == 0) return 0;
    // The call comes from the game thread: the GUI thread sees the cleared flag at its next pass and
    // takes the runtime and the window down there.
    platformState().exitCode = 0;
    getVmContext().running = false;
    return 0;
}

} // namespace kelvra
