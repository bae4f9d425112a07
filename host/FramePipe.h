#pragma once
// The window picture and the hand-over of finished frames from the presenting thread to the GUI thread.
// Drawing and presenting may come from any thread; the GUI thread takes the newest finished frame.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "host/Picture.h"

namespace kelvra::host {

class FramePipe {
  public:
    // A black picture; frames are written to dumpFolder when it is not empty.
    FramePipe(int32_t width, int32_t height, std::string dumpFolder);

    int32_t width() const { return m_picture.width; }
    int32_t height() const { return m_picture.height; }

    // Stretches RGB565 pixels over the picture and hands the frame over, in one step.
    uint64_t presentPixels(const uint16_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                           StretchMode mode);
    void fillRect(const Rect& rect, uint32_t rgb);
    bool drawText(std::string_view utf8, const Rect& rect, uint32_t rgb, int32_t pixelSize);
    // Hands the picture over as it stands; answers the frame's number.
    uint64_t handOver();
    // Frames handed over from now on are not dumped (the run is over).
    void endDumps();

    // The picture's own pixel memory, for a surface lock (the same memory for the pipe's life).
    uint32_t* pictureMemory() { return m_picture.pixels.data(); }

    // GUI thread: runs `show` on the newest handed-over frame when one came since the last call.
    bool showNewFrame(const std::function<void(const Frame&)>& show);
    // Runs `show` on the newest handed-over frame, new or not (to repaint an uncovered window). A new
    // frame stays new: showNewFrame still counts it as shown.
    void showLastFrame(const std::function<void(const Frame&)>& show);

    uint64_t presentedCount() const;
    Frame lastPresented() const;

  private:
    uint64_t handOverLocked(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_lock;
    Frame m_picture;   // what drawing changes
    Frame m_presented; // the last finished frame
    bool m_newFrame = false;
    std::string m_dumpFolder;
    bool m_dumpFailed = false;
};

} // namespace kelvra::host
