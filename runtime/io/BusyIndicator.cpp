/*
 * Animates a row of dots on a thread of its own until it is told to stop. A process-wide atomic
 * painter pointer gates it: the constructor starts a thread only when one is set, and the thread
 * loads it again for each frame. The thread and stop() share the parameter block's flag, mutex and
 * condition variable.
 */
#include "runtime/io/BusyIndicator.h"

#include <chrono>

#include "runtime/vm/SafeRegion.h"

namespace kelvra {
namespace {

std::atomic<BusyIndicatorPainter> g_painter{nullptr};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;

constexpr const char16_t* kFrameTexts[5] = {
    u"    . . . . . . .    ", u"          .          ", u"        . . .        ",
    u"      . . . . .      ", u"    . . . . . . .    ",
};

} // namespace

void setBusyIndicatorPainter(BusyIndicatorPainter painter) {
    g_painter.store(painter);
}

BusyIndicatorPainter busyIndicatorPainter() {
    return g_painter.load();
}

BusyIndicatorFrame busyIndicatorFrame(int32_t k, int32_t x, int32_t y) {
    // The second modulo brings a negative k into 0..4 as well: k = -1 gives -1, then 4, then 4.
    const int32_t step = ((k % 5) + 5) % 5;
    BusyIndicatorFrame frame;
    frame.x = x;
    frame.y = y;
    frame.colour = step == 0 ? kWhite : kRed;
    frame.text = kFrameTexts[step];
    return frame;
}

uint32_t BusyIndicatorThread(BusyIndicatorParameters* parameters) {
    for (int32_t k = 0; parameters->running.load(); k = (k + 1) % 5) {
        if (BusyIndicatorPainter painter = g_painter.load())
            painter(busyIndicatorFrame(k, parameters->x, parameters->y));
        std::unique_lock hold(parameters->lock);
        parameters->wake.wait_for(hold, std::chrono::milliseconds(kBusyIndicatorFrameMs),
                                  [parameters] { return parameters->running.load() == 0; });
    }
    return 0;
}

BusyIndicator::BusyIndicator(int32_t x, int32_t y) {
    m_parameters.x = x;
    m_parameters.y = y;
    if (!g_painter.load()) return;
    m_thread = std::thread([this] { BusyIndicatorThread(&m_parameters); });
}

void BusyIndicator::stop() {
    {
        // The flag is cleared under the lock so that the change cannot fall between the thread's
        // check of running and its sleep; the notification would then be lost and the wait would
        // last its full time.
        std::lock_guard hold(m_parameters.lock);
        m_parameters.running.store(0);
    }
    m_parameters.wake.notify_all();
    if (m_thread.joinable()) {
        // The painter may wait for the display; a collection must not wait for this thread meanwhile.
        SafeRegion blocking;
        m_thread.join();
    }
}

} // namespace kelvra
