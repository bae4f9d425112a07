#pragma once
// The busy indicator of kelvra_vga: while an HTTP request is under way a thread of its own draws a
// row of dots straight onto the screen, one frame every 300 ms. The drawing itself belongs to the
// display, which the shell brings: it installs a painter, and without one no thread is started.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kelvra {

constexpr uint32_t kBusyIndicatorFrameMs = 300;
constexpr int32_t kBusyIndicatorX = 75;
constexpr int32_t kBusyIndicatorY = 240;
// Characters in each frame's text.
constexpr int32_t kBusyIndicatorTextLength = 21;

struct BusyIndicatorFrame {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t colour = 0; // a COLORREF: 0x00BBGGRR
    const char16_t* text = nullptr;
    int32_t length = kBusyIndicatorTextLength;
};

// Draws one frame on the screen with a transparent text background; called on the indicator's
// thread, which touches nothing else.
using BusyIndicatorPainter = void (*)(const BusyIndicatorFrame& frame);
void setBusyIndicatorPainter(BusyIndicatorPainter painter);
BusyIndicatorPainter busyIndicatorPainter();

// Frame k of the animation at (x, y): white in every fifth frame, then red dots growing from the
// middle.
BusyIndicatorFrame busyIndicatorFrame(int32_t k, int32_t x, int32_t y);

// The block the thread reads: the running flag and where to draw. The waiting lets stop() end the
// thread at once instead of after the rest of a frame.
struct BusyIndicatorParameters {
    std::atomic<int32_t> running{1};
    int32_t x = kBusyIndicatorX;
    int32_t y = kBusyIndicatorY;
    std::mutex lock;
    std::condition_variable wake;
};

// The thread body: draws frames k = 0, 1, 2, ... while running is set, then ends. Answers 0.
uint32_t BusyIndicatorThread(BusyIndicatorParameters* parameters);

// The indicator of one request: starts the thread (when a painter is installed) and, at stop or
// destruction, clears running and waits for the thread to end.
class BusyIndicator {
  public:
    explicit BusyIndicator(int32_t x = kBusyIndicatorX, int32_t y = kBusyIndicatorY);
    ~BusyIndicator() { stop(); }
    BusyIndicator(const BusyIndicator&) = delete;
    BusyIndicator& operator=(const BusyIndicator&) = delete;

    void stop();
    bool started() const { return m_thread.joinable(); }

  private:
    BusyIndicatorParameters m_parameters;
    std::thread m_thread;
};

} // namespace kelvra
