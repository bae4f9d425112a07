/*
 * Fills both figures from sysinfo, then replaces the available one with MemAvailable from
 * /proc/meminfo when that can be read.
 */
#include "host/MemoryStatus.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstring>

namespace kelvra::host {

namespace {

// MemAvailable counts reclaimable caches too, which the free figure of sysinfo leaves out.
int64_t availableFromMeminfo() {
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file) return -1;
    char line[256];
    // -1 means not found, so a real 0 still replaces the sysinfo figure.
    int64_t available = -1;
    while (std::fgets(line, sizeof line, file)) {
        long long kib = 0;
        if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) {
            available = static_cast<int64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(file);
    return available;
}

} // namespace

MemoryStatus memoryStatus() {
    MemoryStatus status;
    struct sysinfo info;
    if (sysinfo(&info) == 0) {
        // sysinfo counts in units of mem_unit bytes; the cast comes first so the product is
        // 64-bit.
        status.totalPhysical = static_cast<int64_t>(info.totalram) * info.mem_unit;
        status.availablePhysical = static_cast<int64_t>(info.freeram) * info.mem_unit;
    }
    const int64_t available = availableFromMeminfo();
    if (available >= 0) status.availablePhysical = available;
    return status;
}

} // namespace kelvra::host
