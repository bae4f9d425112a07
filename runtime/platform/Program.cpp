/*
 * Carries one run from the choice of variant to the exit code: platform state is reset and filled,
 * the instance lock taken, the window opened, the platform started, and one of two main loops runs
 * until the shut-down. A stop request travels beside this in one mutex-guarded string, where empty
 * means no stop. It can be set from another thread and is read back once loop and shut-down are
 * over.
 */
#include "runtime/platform/Program.h"

#include <mutex>

#include "host/Instance.h"
#include "host/Messages.h"
#include "runtime/lang/Thread.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/ProcessShell.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

namespace {

struct StopRequest {
    std::mutex lock;
    std::string reason;
};

StopRequest& stopRequest() {
    static StopRequest request;
    return request;
}

} // namespace

void stopProgram(const std::string& reason) {
    {
        // The guard's block closes before notifyDestroyed runs: the mutex is not recursive, so
        // code reached from there could not otherwise ask for the stop reason on this thread.
        StopRequest& request = stopRequest();
        std::lock_guard guard(request.lock);
        if (!request.reason.empty()) return;
        // An empty reason would read as no stop at all, so a default text is stored.
        request.reason = reason.empty() ? std::string("the program stopped") : reason;
    }
    DebugPrintf("Stopping: %s\n", reason.c_str());
    notifyDestroyed();
}

std::string programStopReason() {
    StopRequest& request = stopRequest();
    std::lock_guard guard(request.lock);
    return request.reason;
}

void programStopReset() {
    StopRequest& request = stopRequest();
    std::lock_guard guard(request.lock);
    request.reason.clear();
}

int runProgram(const Variant& variant, const ProgramServices& services, const ProgramSettings& settings) {
    selectVariant(variant);
    resetPlatformState();
    PlatformState& state = platformState();
    state.services = services;
    state.settings = settings;
    state.logicalWidth = variant.screenWidth;
    state.logicalHeight = variant.screenHeight;
    state.programFolder = getProgramFolder();
    // A reason left from an earlier run would block new ones and turn this run's exit code into
    // -1.
    programStopReset();

    // The single-instance test comes before the log is reopened: a second start must not empty the
    // running instance's log.
    state.instanceLock = host::InstanceLock::tryAcquire();
    if (!state.instanceLock) {
        host::askRunningInstanceToComeForward();
        return 0;
    }
    // The one-thread program never redirects its output.
    if (settings.debugLog && variant.multithreaded) openDebugLog();

    installOutOfMemoryHandler();
    if (!InitInstance(host::SW_SHOW)) {
        reportStartFailure("the desktop gave no window");
        resetPlatformState();
        return -1;
    }
    VmContext& vm = getVmContext();
    vm.running = true;
    const bool oneThread = !variant.multithreaded;
    if (oneThread) {
        // Every frame of the run lies below this one: the collector scans the stack up to here.
        vm.stackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        setFrameStep(&frameStepQvga);
    }
    int exitCode = startPlatform(vm);
    if (exitCode == 0 && !state.shutDownDone) {
        if (oneThread)
            RunMainLoopQvga(vm);
        else
            RunMainLoop(vm);
        ShutdownPlatform();
        exitCode = state.exitCode;
        // Asked after the shut-down, so a stop raised during it counts too; an exit code of 0 then
        // becomes -1.
        if (const std::string reason = programStopReason(); !reason.empty()) {
            reportStartFailure(reason);
            exitCode = -1;
        }
    }
    resetPlatformState();
    // This frame ends with the return, so its address must not stay behind as the scan limit.
    vm.stackBase = 0;
    setFrameStep(nullptr);
    return exitCode;
}

} // namespace kelvra
