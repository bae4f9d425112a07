/*
 * Looks up the platform's own texts by index. Entries come from a fixed English table except the
 * wait notice, which is read through a separate pointer that the language choice redirects. Until
 * that choice is made the pointer holds the English notice, so a lookup works at once.
 */
#include "runtime/platform/PlatformMessages.h"

namespace kelvra {

namespace {

const char* const kEnglish[kPlatformMessageCount] = {
    "Game installed.\nDo you want to launch it?",
    "Could not launch the game.\nPlease launch it from Games folder.",
    "Notice",
    "Are you sure you want to quit?",
    ("Could not free the required memory to run the game.\nPlease try closing all running applications and "
     "launch the game again."),
    "Do you want to keep your saved data?",
    "Please wait",
};

const char* g_waitNotice = kEnglish[kWaitNoticeMessage];

} // namespace

void LocalizedPlatformMessages(uint16_t primaryLanguage) {
    switch (primaryLanguage) {
    case 7:
        g_waitNotice = "Bitte warten";
        break;
    case 10:
    case 22:
        g_waitNotice = "Aguarde";
        break;
    case 12:
        g_waitNotice = "Merci de patienter";
        break;
    default:
        // Assigned again rather than left alone, so a call with 7 followed by one with 9 returns
        // to English.
        g_waitNotice = kEnglish[kWaitNoticeMessage];
        break; // Czech keeps the English notice
    }
}

const char* getPlatformMessage(int32_t index) {
    if (index < 0 || index >= kPlatformMessageCount) return "NULL";
    if (index == kWaitNoticeMessage) return g_waitNotice;
    return kEnglish[index];
}

} // namespace kelvra
