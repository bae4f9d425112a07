/*
 * Supplies the game's tick from one of two sources: the steady clock, or a counter that moves only
 * when a frame is presented. A nonzero g_step selects the counter, so setFrameClock switches the
 * source through that one atomic, and frameClockFromEnvironment reaches it once its text has
 * parsed. With a step of 16 set before the first frame, tickCount answers kFrameClockStart + 48
 * after three presented frames.
 */
#include "host/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace kelvra::host {

namespace {

std::mutex g_frameClockLock;
std::atomic<uint32_t> g_step{0};
std::atomic<uint32_t> g_frameTick{kFrameClockStart};

// Decimal, 1 to kMaxFrameClockStep, nothing else.
bool parseFrameStep(const char* text, uint32_t& out) {
    uint32_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<uint32_t>(*p - '0');
        // Checked after each digit, so value never gets above 10009 and cannot overflow, however
        // long the text is.
        if (value > kMaxFrameClockStep) return false;
    }
    if (value == 0) return false;
    out = value;
    return true;
}

} // namespace

uint32_t realTickCount() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);
}

uint32_t tickCount() {
    if (g_step.load(std::memory_order_acquire) != 0) return g_frameTick.load(std::memory_order_acquire);
    return realTickCount();
}

void sleepMs(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t wallClockMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void setFrameClock(uint32_t stepMs) {
    if (stepMs > kMaxFrameClockStep) stepMs = kMaxFrameClockStep;
    std::lock_guard<std::mutex> guard(g_frameClockLock);
    if (g_step.load() == stepMs) return;
    // Stored before the step: a reader whose acquire load sees the clock switched on then also
    // sees the tick back at its start, not one left by an earlier frame clock.
    g_frameTick.store(kFrameClockStart, std::memory_order_release);
    g_step.store(stepMs, std::memory_order_release);
}

uint32_t frameClockStep() {
    return g_step.load(std::memory_order_acquire);
}

void frameClockPresented() {
    const uint32_t step = g_step.load(std::memory_order_acquire);
    if (step != 0) g_frameTick.fetch_add(step, std::memory_order_acq_rel);
}

bool frameClockFromEnvironment(std::string& error) {
    const char* text = std::getenv("KELVRA_FRAME_MS");
    if (!text || !*text) return true;
    uint32_t step = 0;
    if (!parseFrameStep(text, step)) {
        error = "\"" + std::string(text).substr(0, 20) +
                "\" is not a whole number of milliseconds from 1 to " + std::to_string(kMaxFrameClockStep);
        return false;
    }
    setFrameClock(step);
    return true;
}

} // namespace kelvra::host
