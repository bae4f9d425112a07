#pragma once
// The process: the one full-screen window, the platform state, start-up of the runtime, the main loop on
// the GUI thread, the orientation guard, power notifications and the orderly shut-down. The window
// procedure and the message pump are in InputMapping.h.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/platform/Program.h"

namespace kelvra {

namespace host {
class Window;
class InstanceLock;
} // namespace host

struct VmContext;
class Application;
struct BusyIndicatorFrame;

inline constexpr const char* kWindowClassName = "QuellmarClass";
inline constexpr const char* kWindowTitle = "Quellmar - Kelvra";
// The executable's device path: its folder holds the data and the debug log.
inline constexpr const char* kProgramPath = "\\Program Files\\Quellmar\\Kelvra\\kelvra.exe";

// The process-wide state: after start-up only the GUI thread reads and writes it (platformRequest and
// notifyDestroyed from the game thread only hand over through the VM context's running flag; the
// window, which stays for the whole run, is drawn on and waited on from any thread).
struct PlatformState {
    std::string programFolder; // device path, ending with a backslash
    uint32_t wantedOrientation = 0;
    bool ignorePointerUntilUp = false;
    bool active = false;
    bool shutDownDone = false;
    Application* application = nullptr;
    std::unique_ptr<host::Window> window;
    uint32_t savedOrientation = 0;
    bool orientationChangedByUs = false;
    uint32_t lastImeVirtualKey = 0;
    std::FILE* logFile = nullptr;
    float scaleX = 1.0f;
    float scaleY = 1.0f;

    // Build settings and the program being run.
    bool pointerScalingEnabled = true;
    bool systemKeyPassThrough = true;
    ProgramSettings settings;
    ProgramServices services;
    int32_t logicalWidth = 480;
    int32_t logicalHeight = 640;
    std::unique_ptr<host::InstanceLock> instanceLock;
    // The exit code of the run: set by a quit message or a started browser.
    int32_t exitCode = 0;
    // Why start-up stopped, for the user; empty while it has not.
    std::string startFailure;
};

PlatformState& platformState();
// Back to a fresh state (tests, between runs).
void resetPlatformState();

// The executable's folder as a device path, ending with a backslash.
std::string getProgramFolder();
// Reopens standard output onto "log.txt" in the program folder ("w+"). False when it cannot.
bool openDebugLog();

// Creates and shows the window. False when the desktop has none for us.
bool InitInstance(int32_t showCommand);

// Start-up stopped: the reason goes to the log, to standard error (standard output may be the log
// file, and the user started the program from a terminal or a desktop) and, when the desktop has a
// display, into a message box.
void reportStartFailure(const std::string& reason);

// Start-up through the first message pass (after the window exists): the display, the platform
// messages, the runtime. 0 on success, else the exit code (-1) after the shut-down.
int32_t startPlatform(VmContext& vm);

// False (with the reason in the platform state's startFailure) when the runtime cannot be started.
bool StartRuntime(VmContext& vm);
// The one-thread start: the Application and the screen over the back buffer (started blank); no
// thread table, no Thread object, no collector tick, and the MIDlet is not started yet.
bool StartRuntimeQvga(VmContext& vm);
// The screen Image over the back buffer, blank as a new mutable image, and its Graphics (both starts).
bool startScreen(VmContext& vm, Application& app, std::string& why);
// The one-thread main loop: startApp, then the current Displayable's run (else the MIDlet's) on this
// thread until it returns; then the teardown. A throwable that ends run is logged with its class and
// trace, and the exit code becomes -1.
void RunMainLoopQvga(VmContext& vm);
// The one-thread frame step (Thread.sleep and yield): the window's messages, then the sleep. A quit
// message met here has shut everything down: the process ends with its code.
void frameStepQvga(uint32_t milliseconds);
// How the process ends from inside a frame step; tests put their own (null restores std::exit).
using ProcessExit = void (*)(int code);
void setProcessExit(ProcessExit exit);
// Draws one frame of the HTTP busy indicator on the window picture (any thread).
void paintBusyIndicator(const BusyIndicatorFrame& frame);
// Passes until the running flag clears, then StopRuntime.
void RunMainLoop(VmContext& vm);
// One pass of the main loop. False when a quit message ended the run (already shut down).
bool mainLoopPass(VmContext& vm);
// Safe to call again: releases nothing twice.
void StopRuntime(VmContext& vm);
// Runs once.
void ShutdownPlatform();

// The display orientation (DMDO_*), simulated by the host.
uint32_t DisplayOrientationGet();
void DisplayOrientationSet(uint32_t orientation);
// 1 when the orientation is the wanted one (and resumes a paused game); else pauses, shows the wait
// notice and sets the orientation back, answering 0.
int32_t OrientationCheck();
// The wait notice: red text centred in the lower half of a black screen.
void PlatformMessageDraw();

void PowerNotifySetup();
void PowerNotifyStop();
void PowerQueueRead();

// MIDlet.notifyDestroyed: the main loop ends at its next pass.
void notifyDestroyed();
// MIDlet.platformRequest: starts the browser on the URL. When it started, the program ends with exit
// code 0 (the GUI thread tears down at its next pass); a refused URL changes nothing. Answers 0.
int32_t platformRequest(std::u16string_view url);

} // namespace kelvra
