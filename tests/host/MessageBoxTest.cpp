#include <gtest/gtest.h>

#include "host/MessageBox.h"
#include "host/Messages.h"

namespace kelvra::host {
namespace {

// The tests run under the dummy video driver: every box goes to the log and takes its default answer.
TEST(MessageBoxTest, AHeadlessRunLogsTheBoxAndAnswersItsDefaultButton) {
    struct Case {
        uint32_t type;
        int32_t answer;
        const char* label;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONASTERISK, IDOK, "[OK]"},
        {MB_YESNO | MB_ICONQUESTION, IDYES, "[Yes]"},
        {MB_YESNO | MB_DEFBUTTON2, IDNO, "[No]"},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL, "[Cancel]"},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK, "[OK]"}, // no third button: the first
        {MB_RETRYCANCEL | MB_ICONHAND, IDRETRY, "[Retry]"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        int32_t answer = messageBox(nullptr, "Are you sure\nyou want to quit?", "Notice", c.type);
        std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(answer, c.answer) << c.type;
        EXPECT_EQ(log,
                  std::string("Message box \"Notice\": Are you sure you want to quit? ") + c.label + "\n");
    }
}

} // namespace
} // namespace kelvra::host
