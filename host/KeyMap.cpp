/*
 * Maps an SDL key code to a virtual key without keeping any state. Runs of consecutive codes are
 * shifted by their offset, and the rest go through a switch. The input script parser relies on the
 * result 0 to refuse a key by name.
 */
#include "host/KeyMap.h"

#include <SDL.h>

#include "host/Messages.h"

namespace kelvra::host {

uint32_t virtualKeyForDesktopKey(int32_t keycode) {
    // SDLK_5 lies 5 above SDLK_0, so it gives 0x30 + 5 = 0x35.
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return VK_0 + static_cast<uint32_t>(keycode - SDLK_0);
    if (keycode >= SDLK_a && keycode <= SDLK_z) return VK_A + static_cast<uint32_t>(keycode - SDLK_a);
    // F6 gives 0x70 + 5 = 0x75, the same key as SDLK_VOLUMEUP below. F13 and up match no case and
    // give 0.
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(keycode - SDLK_F1);
    if (keycode == SDLK_KP_0) return VK_NUMPAD0;
    // The keypad's 1-9 follow each other; 0 comes after them.
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<uint32_t>(keycode - SDLK_KP_1);
    switch (keycode) {
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    // Several desktop keys may share one virtual key, so the mapping cannot be turned round.
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ASTERISK:
    case SDLK_KP_MULTIPLY:
        return VK_STAR;
    case SDLK_HASH:
    case SDLK_KP_HASH:
        return VK_POUND;
    case SDLK_VOLUMEUP:
        return VK_VOLUMEUP;
    case SDLK_VOLUMEDOWN:
        return VK_VOLUMEDOWN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_LGUI:
        return VK_LWIN;
    case SDLK_RGUI:
        return VK_RWIN;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    default:
        return 0;
    }
}

} // namespace kelvra::host
