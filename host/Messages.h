#pragma once
// Window messages, virtual keys and the other numbers the window procedure and the shell compare with.
// The values are the handheld's own: the runtime's code was written against them.
#include <cstdint>

namespace kelvra::host {

// One queued or sent window message.
struct Message {
    uint32_t type = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;

    friend bool operator==(const Message&, const Message&) = default;
};

// Messages.
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SETTINGCHANGE = 0x001A;
constexpr uint32_t WM_CANCELMODE = 0x001F;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;

// WM_ACTIVATE's wParam.
constexpr uintptr_t WA_INACTIVE = 0;
constexpr uintptr_t WA_ACTIVE = 1;
constexpr uintptr_t WA_CLICKACTIVE = 2;

// Stylus messages' wParam: the stylus is down.
constexpr uintptr_t MK_LBUTTON = 0x0001;

// WM_SETTINGCHANGE's wParam when the display was reset (a new orientation).
constexpr uintptr_t SETTINGCHANGE_RESET = 0x3002;

// Key messages' lParam bits: repeat count 1 in the low word, the key's previous state and the transition.
constexpr intptr_t KEY_REPEAT_ONE = 0x0001;
constexpr intptr_t KEY_WAS_DOWN = 0x40000000;
constexpr intptr_t KEY_RELEASED = static_cast<intptr_t>(0x80000000u);

// Virtual keys. The device's phone keys arrive as function keys: soft keys F1/F2, talk F3, end F4,
// volume F6/F7, star F8 and pound F9. '0'-'9' are 0x30-0x39 and 'A'-'Z' 0x41-0x5A.
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21;
constexpr uint32_t VK_NEXT = 0x22;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_0 = 0x30;
constexpr uint32_t VK_9 = 0x39;
constexpr uint32_t VK_A = 0x41;
constexpr uint32_t VK_Z = 0x5A;
constexpr uint32_t VK_LWIN = 0x5B;
constexpr uint32_t VK_RWIN = 0x5C;
constexpr uint32_t VK_NUMPAD0 = 0x60;
constexpr uint32_t VK_NUMPAD9 = 0x69;
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F2 = 0x71;
constexpr uint32_t VK_F3 = 0x72;
constexpr uint32_t VK_F4 = 0x73;
constexpr uint32_t VK_F5 = 0x74;
constexpr uint32_t VK_F6 = 0x75;
constexpr uint32_t VK_F7 = 0x76;
constexpr uint32_t VK_F8 = 0x77;
constexpr uint32_t VK_F9 = 0x78;
constexpr uint32_t VK_F10 = 0x79;
constexpr uint32_t VK_F11 = 0x7A;
constexpr uint32_t VK_F12 = 0x7B;
constexpr uint32_t VK_PROCESSKEY = 0xE5;

// The phone keys by their role.
constexpr uint32_t VK_SOFT1 = VK_F1;
constexpr uint32_t VK_SOFT2 = VK_F2;
constexpr uint32_t VK_TALK = VK_F3;
constexpr uint32_t VK_ENDCALL = VK_F4;
constexpr uint32_t VK_VOLUMEUP = VK_F6;
constexpr uint32_t VK_VOLUMEDOWN = VK_F7;
constexpr uint32_t VK_STAR = VK_F8;
constexpr uint32_t VK_POUND = VK_F9;

// Show commands.
constexpr int32_t SW_HIDE = 0;
constexpr int32_t SW_SHOWNORMAL = 1;
constexpr int32_t SW_SHOWMINIMIZED = 2;
constexpr int32_t SW_SHOWMAXIMIZED = 3;
constexpr int32_t SW_SHOWNOACTIVATE = 4;
constexpr int32_t SW_SHOW = 5;
constexpr int32_t SW_MINIMIZE = 6;
constexpr int32_t SW_SHOWMINNOACTIVE = 7;
constexpr int32_t SW_SHOWNA = 8;
constexpr int32_t SW_RESTORE = 9;

// The shell's full-screen flags (42 hides, 21 shows the task bar, input-panel button and start icon).
constexpr uint32_t SHFS_SHOWTASKBAR = 0x0001;
constexpr uint32_t SHFS_HIDETASKBAR = 0x0002;
constexpr uint32_t SHFS_SHOWSIPBUTTON = 0x0004;
constexpr uint32_t SHFS_HIDESIPBUTTON = 0x0008;
constexpr uint32_t SHFS_SHOWSTARTICON = 0x0010;
constexpr uint32_t SHFS_HIDESTARTICON = 0x0020;

// System metrics.
constexpr int32_t SM_CXSCREEN = 0;
constexpr int32_t SM_CYSCREEN = 1;

// Display orientations.
constexpr uint32_t DMDO_0 = 0;
constexpr uint32_t DMDO_90 = 1;
constexpr uint32_t DMDO_180 = 2;
constexpr uint32_t DMDO_270 = 4;

// Message-box types, icons, default buttons and answers.
constexpr uint32_t MB_OK = 0x0000;
constexpr uint32_t MB_OKCANCEL = 0x0001;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x0002;
constexpr uint32_t MB_YESNOCANCEL = 0x0003;
constexpr uint32_t MB_YESNO = 0x0004;
constexpr uint32_t MB_RETRYCANCEL = 0x0005;
constexpr uint32_t MB_ICONHAND = 0x0010;
constexpr uint32_t MB_ICONQUESTION = 0x0020;
constexpr uint32_t MB_ICONEXCLAMATION = 0x0030;
constexpr uint32_t MB_ICONASTERISK = 0x0040;
constexpr uint32_t MB_DEFBUTTON2 = 0x0100;
constexpr uint32_t MB_DEFBUTTON3 = 0x0200;
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDABORT = 3;
constexpr int32_t IDRETRY = 4;
constexpr int32_t IDIGNORE = 5;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;

// Power broadcasts: the message kind and the power-state flags of a transition.
constexpr uint32_t PBT_TRANSITION = 0x0001;
constexpr uint32_t PBT_RESUME = 0x0002;
constexpr uint32_t PBT_POWERSTATUSCHANGE = 0x0004;
constexpr uint32_t PBT_POWERINFOCHANGE = 0x0008;
constexpr uint32_t POWER_NOTIFY_ALL = 0xFFFFFFFF;
constexpr uint32_t POWER_STATE_ON = 0x00010000;
constexpr uint32_t POWER_STATE_OFF = 0x00020000;
constexpr uint32_t POWER_STATE_CRITICAL = 0x00040000;
constexpr uint32_t POWER_STATE_BOOT = 0x00080000;
constexpr uint32_t POWER_STATE_IDLE = 0x00100000;
constexpr uint32_t POWER_STATE_SUSPEND = 0x00200000;
constexpr uint32_t POWER_STATE_UNATTENDED = 0x00400000;
constexpr uint32_t POWER_STATE_RESET = 0x00800000;

// Thread priority levels: 0 is time-critical, 7 idle.
constexpr int32_t THREAD_PRIORITY_TIME_CRITICAL = 0;
constexpr int32_t THREAD_PRIORITY_NORMAL = 3;
constexpr int32_t THREAD_PRIORITY_IDLE = 7;

// A stylus point packed as the device packs it: x in the low 16 bits, y in the high 16 bits.
constexpr intptr_t makePointLParam(int32_t x, int32_t y) {
    return static_cast<intptr_t>(static_cast<int32_t>((static_cast<uint32_t>(y) & 0xFFFFu) << 16 |
                                                      (static_cast<uint32_t>(x) & 0xFFFFu)));
}
// The signed x and y of a stylus message.
constexpr int32_t pointX(intptr_t lParam) {
    return static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFFu);
}
constexpr int32_t pointY(intptr_t lParam) {
    return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFFu);
}

} // namespace kelvra::host
