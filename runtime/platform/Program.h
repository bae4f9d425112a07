#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/platform/Variant.h"

namespace kelvra {

class Object;

// What the layers above the runtime contribute to start-up; the program's entry point fills it.
struct ProgramServices {
    // Fills the static block (class initialisers, the string pool). False stops start-up, with the
    // reason in the argument.
    std::function<bool(std::string& why)> initialiseStatics;
    // Clears the static block at the end of a run.
    std::function<void()> releaseStatics;

    // The game's MIDlet: a new object from the object pool with its constructor run (null stops
    // start-up), and its three lifecycle operations.
    std::function<Object*()> createMidlet;
    std::function<void(Object* midlet)> startApp;
    std::function<void(Object* midlet)> pauseApp;
    std::function<void(Object* midlet, int32_t unconditional)> destroyApp;

    // Ends the library's own threads (the timers' threads), which would otherwise idle on past the
    // shut-down's wait: called after destroyApp, before the shut-down waits for the other threads.
    std::function<void()> stopThreads;
};

// The settings a run is started with; the programs use the defaults, tests change them.
struct ProgramSettings {
    // "GDI", "DDRAW" or "AUTO".
    std::u16string displayMode = u"GDI";
    // Standard output goes to "log.txt" in the program folder.
    bool debugLog = true;
    // The orientation guard runs in every main-loop pass.
    bool orientationCheck = true;
    // How long the shut-down waits for the game's threads to leave their loops after destroyApp.
    uint32_t threadEndWaitMs = 3000;
};

// Starts the chosen program and runs it until it ends; the process exit code: 0 after a normal run and
// when another instance runs, -1 when the window, the display or the runtime cannot be started, the
// quit message's code when the window is closed that way.
int runProgram(const Variant& variant, const ProgramServices& services = {},
               const ProgramSettings& settings = {});

// Ends a run that cannot go on (an essential data file that cannot be read): the main loop stops at its
// next pass and, after the shut-down, the reason is reported as a failed start-up is (the log, standard
// error and a message box) and the exit code is -1. Only the first reason is kept. Any thread.
void stopProgram(const std::string& reason);
// The reason given to stopProgram in this run; empty when none.
std::string programStopReason();
// Forgets a stop: every run starts without one (tests call it too).
void programStopReset();

} // namespace kelvra
