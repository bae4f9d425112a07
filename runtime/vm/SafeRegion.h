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

namespace kelvra {

class SafeRegion {
public:
    SafeRegion();
    ~SafeRegion();
    SafeRegion(const SafeRegion&) = delete;
    SafeRegion& operator=(const SafeRegion&) = delete;
};

} // namespace kelvra
