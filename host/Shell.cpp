#include "host/Shell.h"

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
uint32_t immGetVirtualKey(const Window&) {
    return 0;
}

} // namespace kelvra::host
