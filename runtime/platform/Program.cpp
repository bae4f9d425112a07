#include "runtime/platform/Program.h"

#include "host/Instance.h"
#include "host/Messages.h"
#include "runtime/platform/ProcessShell.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

int runProgram(const Variant& variant, const ProgramServices& services, const ProgramSettings& settings) {
    selectVariant(variant);
    resetPlatformState();
    PlatformState& state = platformState();
    state.services = services;
    state.settings = settings;
    state.logicalWidth = variant.screenWidth;
    state.logicalHeight = variant.screenHeight;
    state.programFolder = getProgramFolder();

    // The single-instance test comes before the log is reopened: a second start must not empty the
    // running instance's log.
    state.instanceLock = host::InstanceLock::tryAcquire();
    if (!state.instanceLock) {
        host::askRunningInstanceToComeForward();
        return 0;
    }
    if (settings.debugLog) openDebugLog();

    installOutOfMemoryHandler();
    if (!InitInstance(host::SW_SHOW)) {
        reportStartFailure("the desktop gave no window");
        resetPlatformState();
        return -1;
    }
    VmContext& vm = getVmContext();
    vm.running = true;
    int exitCode = startPlatform(vm);
    if (exitCode == 0 && !state.shutDownDone) {
        RunMainLoop(vm);
        ShutdownPlatform();
        exitCode = state.exitCode;
    }
    resetPlatformState();
    return exitCode;
}

} // namespace kelvra
