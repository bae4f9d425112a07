/*
 * Keeps two frames of equal size under one lock: the picture that drawing changes, and a copy of
 * it as last handed over. A hand-over numbers the frame, advances the frame clock and marks the
 * frame as new, then may write it to disk on the calling thread. The show functions read only the
 * copy, so they never see a half-drawn picture that is still being changed.
 */
#include "host/FramePipe.h"

#include "host/Clock.h"
#include "host/FrameDump.h"
#include "host/HostLog.h"
#include "host/TextDraw.h"

namespace kelvra::host {

namespace {
Frame blackFrame(int32_t width, int32_t height) {
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return frame;
}
} // namespace

FramePipe::FramePipe(int32_t width, int32_t height, std::string dumpFolder)
    : m_picture(blackFrame(width, height)), m_presented(blackFrame(width, height)),
      m_dumpFolder(std::move(dumpFolder)) {}

uint64_t FramePipe::presentPixels(const uint16_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                                  StretchMode mode) {
    std::unique_lock<std::mutex> lock(m_lock);
    stretch565(m_picture, pixels, width, height, rowBytes, mode);
    // Still under the same lock, so no other drawing gets between the stretch and the hand-over.
    return handOverLocked(lock);
}

void FramePipe::fillRect(const Rect& rect, uint32_t rgb) {
    std::lock_guard<std::mutex> guard(m_lock);
    host::fillRect(m_picture, rect, rgb);
}

bool FramePipe::drawText(std::string_view utf8, const Rect& rect, uint32_t rgb, int32_t pixelSize) {
    std::lock_guard<std::mutex> guard(m_lock);
    return drawCentredText(m_picture, utf8, rect, rgb, pixelSize);
}

uint64_t FramePipe::handOver() {
    std::unique_lock<std::mutex> lock(m_lock);
    return handOverLocked(lock);
}

void FramePipe::endDumps() {
    std::lock_guard<std::mutex> guard(m_lock);
    // A dump already under way has its own copy of the folder name and may still finish after
    // this.
    m_dumpFolder.clear();
}

// The frame is copied under the lock and written after it, so a slow disk holds up only the presenting
// thread. The number is taken under the lock: each file holds the frame its name says.
uint64_t FramePipe::handOverLocked(std::unique_lock<std::mutex>& lock) {
    uint64_t number = m_presented.number + 1;
    m_picture.number = number;
    // Copied rather than swapped: later drawing builds on this picture, and the pointer from
    // pictureMemory stays on it.
    m_presented.pixels = m_picture.pixels;
    m_presented.number = number;
    m_newFrame = true;
    frameClockPresented();
    if (m_dumpFolder.empty() || m_dumpFailed) return number;
    Frame copy = m_presented;
    std::string folder = m_dumpFolder;
    lock.unlock();
    std::string path = frameDumpPath(folder, number);
    if (!writePng(path, copy)) {
        // Locked again because m_dumpFailed is shared: of several threads failing at once, only
        // the first logs. The caller's unique_lock copes with either state on return.
        lock.lock();
        if (!m_dumpFailed) {
            m_dumpFailed = true;
            hostLog("frame dump: could not write %s; no further frames are dumped", path.c_str());
        }
    }
    return number;
}

bool FramePipe::showNewFrame(const std::function<void(const Frame&)>& show) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_newFrame) return false;
    // Frames handed over between two calls are not queued; only the newest is shown.
    m_newFrame = false;
    // Runs with the lock held, so show must not call back into the pipe, and drawing waits until
    // it returns.
    show(m_presented);
    return true;
}

void FramePipe::showLastFrame(const std::function<void(const Frame&)>& show) {
    std::lock_guard<std::mutex> guard(m_lock);
    show(m_presented);
}

uint64_t FramePipe::presentedCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_presented.number;
}

Frame FramePipe::lastPresented() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_presented;
}

} // namespace kelvra::host
