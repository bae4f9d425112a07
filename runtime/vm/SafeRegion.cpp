#include "runtime/vm/SafeRegion.h"

#include "runtime/vm/StackScan.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

namespace {

thread_local int32_t t_regionDepth = 0;
// The outermost region of this thread parked it (a known thread, not collecting).
thread_local bool t_regionParked = false;

// stackPointer lies below the constructor's caller's whole frame, and the registers the caller held
// are stored in the region object inside that frame, so the scanned range holds all of them.
[[gnu::noinline]] void enterRegion(uintptr_t stackPointer) {
    if (t_regionDepth++ > 0) return;
    const int32_t index = currentThreadSlot();
    if (index < 0 || isCollectingThread()) return;
    VmContext& vm = getVmContext();
    std::lock_guard lock(vm.threadTableLock);
    ThreadSlot& slot = vm.threads[index];
    slot.gcStackPointer = stackPointer;
    slot.parked = true;
    t_regionParked = true;
    vm.threadParked.notify_all();
}

void leaveRegion() {
    if (--t_regionDepth > 0 || !t_regionParked) return;
    t_regionParked = false;
    const int32_t index = currentThreadSlot();
    if (index < 0) return;
    VmContext& vm = getVmContext();
    std::unique_lock lock(vm.threadTableLock);
    resumeAfterCollection(vm, lock, vm.threads[index]);
}

} // namespace

// Kept out of line and free of instrumentation so that the register spill is its first act and no
// callee-saved register is reused before it.
[[gnu::noinline]] __attribute__((no_sanitize("address", "undefined"))) SafeRegion::SafeRegion() {
    enterRegion(kelvra_spill_registers(m_registers));
}

SafeRegion::~SafeRegion() {
    leaveRegion();
}

} // namespace kelvra
