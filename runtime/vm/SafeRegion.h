#pragma once
// A blocking call (sleep, wait, a contended monitor, joining, blocking I/O) is a safe region: while
// inside it the thread counts as parked, so a collection may run without waiting for it; on leaving
// it waits while a collection runs. Code inside a safe region must not touch collectable objects.
//
//     {
//         SafeRegion blocking;
//         cv.wait(lock);
//     }
//
// Regions nest; only the outermost one parks and unparks. On a thread the runtime does not know
// (not registered in the thread table) a region does nothing.

#include <cstdint>

namespace kelvra {

class SafeRegion {
  public:
    SafeRegion();
    ~SafeRegion();
    SafeRegion(const SafeRegion&) = delete;
    SafeRegion& operator=(const SafeRegion&) = delete;

  private:
    // The callee-saved registers as the caller had them on entry, kept in the caller's own frame so
    // that the collector's scan of this thread's stack sees the references they may hold while the
    // thread blocks. Must stay the only member: the register spill writes it at the object's address.
    uintptr_t m_registers[12];
};

} // namespace kelvra
