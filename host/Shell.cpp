/*
 * Answers the device shell's calls with fixed results and no side effects. The one state kept is
 * an atomic key that a test sets and immGetVirtualKey returns, whichever window asks.
 */
#include "host/Shell.h"

#include <atomic>

#include "host/Messages.h"

namespace kelvra::host {

bool shellFullScreen(Window&, uint32_t) {
    return true;
}
bool allKeys(bool) {
    return true;
}
void sendKeyEvent(uint32_t, bool) {}
void showTaskBar(bool) {}
void invalidateAllWindows() {}
int32_t isPocketPC() {
    return 0;
}
int32_t currentThreadPriority() {
    return THREAD_PRIORITY_NORMAL;
}
namespace {
std::atomic<uint32_t> s_testImeKey{0};
}

uint32_t immGetVirtualKey(const Window&) {
    return s_testImeKey.load();
}

void setImeVirtualKeyForTesting(uint32_t key) {
    s_testImeKey = key;
}

} // namespace kelvra::host
