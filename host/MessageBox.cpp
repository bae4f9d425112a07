/*
 * Answers a box from the first source that can: the test handler, a modal SDL box when there is a
 * display, or the default button with a log line. An SDL box that fails to open falls through to
 * the log line, so the caller still gets an answer.
 */
#include "host/MessageBox.h"

#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

#include "host/HostLog.h"
#include "host/Messages.h"
#include "host/SdlVideo.h"

namespace kelvra::host {
namespace {

struct Button {
    int32_t id;
    const char* label;
};

std::vector<Button> buttonsFor(uint32_t type) {
    // The low four bits choose the button set; MB_OK and unknown values get a lone OK.
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

size_t defaultIndex(uint32_t type, size_t count) {
    // A default beyond the last button falls back to the first: MB_YESNO with MB_DEFBUTTON3 gives
    // index 2 of 2 buttons, so Yes.
    size_t index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    return index < count ? index : 0;
}

std::mutex g_handlerLock;
MessageBoxHandler g_handler;

std::string oneLine(std::string_view text) {
    std::string line;
    for (char c : text)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    return line;
}

} // namespace

void setMessageBoxHandlerForTesting(MessageBoxHandler handler) {
    std::lock_guard lock(g_handlerLock);
    g_handler = std::move(handler);
}

int32_t messageBox(Window*, std::string_view text, std::string_view title, uint32_t type) {
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_handlerLock);
        // Copied under the lock and called outside it, so a handler that holds its box open does
        // not block other boxes or setMessageBoxHandlerForTesting.
        handler = g_handler;
    }
    if (handler) return handler(text, title, type);
    std::vector<Button> buttons = buttonsFor(type);
    // Refers into `buttons`, which must not change from here on; the loop below finds the default
    // by its address.
    const Button& byDefault = buttons[defaultIndex(type, buttons.size())];
    if (desktopHasDisplay()) {
        std::vector<SDL_MessageBoxButtonData> data;
        for (const Button& button : buttons) {
            uint32_t flags = &button == &byDefault ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
            // Escape means Cancel where there is one, and No in a plain Yes/No box.
            // Abort/Retry/Ignore and a lone OK get no Escape button.
            if (button.id == IDCANCEL || (button.id == IDNO && buttons.size() == 2))
                flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            data.push_back({flags, button.id, button.label});
        }
        // The icon is compared as a whole field, since MB_ICONEXCLAMATION (0x30) contains the bit
        // of MB_ICONHAND (0x10).
        uint32_t icon = type & 0xF0;
        // A string_view need not end in a zero, so SDL gets copies that live until the box closes.
        std::string titleText(title), bodyText(text);
        SDL_MessageBoxData box{};
        box.flags = icon == MB_ICONHAND          ? SDL_MESSAGEBOX_ERROR
                    : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                                 : SDL_MESSAGEBOX_INFORMATION;
        box.title = titleText.c_str();
        box.message = bodyText.c_str();
        box.numbuttons = static_cast<int>(data.size());
        box.buttons = data.data();
        int chosen = 0;
        if (SDL_ShowMessageBox(&box, &chosen) == 0) {
            if (chosen >= 0) return chosen;
            // Closed without a button: what Escape would have chosen.
            for (const SDL_MessageBoxButtonData& button : data)
                if (button.flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) return button.buttonid;
            return byDefault.id;
        }
    }
    hostLog("Message box \"%s\": %s [%s]", oneLine(title).c_str(), oneLine(text).c_str(), byDefault.label);
    return byDefault.id;
}

} // namespace kelvra::host
