/*
 * Checks which URLs may reach an external browser and how that browser is started.
 * browserUrlAccepted is tried alone on a table of addresses, then startBrowser is run against a
 * command swapped in by setBrowserCommandForTesting, so no real browser opens. Its return value
 * tells started (1) from not started (0), and its log lines are read from captured stdout.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "host/Browser.h"
#include "tests/host/HostTestSupport.h"

namespace kelvra::host {
namespace {

using testing::ScratchFolder;

class BrowserTest : public ::testing::Test {
  protected:
    // The command override outlives a test, so it is cleared here even after a failed assertion.
    void TearDown() override { setBrowserCommandForTesting(nullptr); }
};

TEST_F(BrowserTest, OnlyShortHttpAndHttpsUrlsAreHandedOn) {
    std::u16string longest = u"https://example.com/" + std::u16string(180, u'a');
    // The prefix has 20 characters and 180 are added, so this URL sits exactly on the accepted
    // length and one more "a" must be refused.
    ASSERT_EQ(longest.size(), 200u);
    struct Case {
        std::u16string url;
        bool accepted;
    };
    const Case cases[] = {
        {u"http://example.com", true},
        {u"HTTPS://example.com/path?q=1&r=$(reboot)", true}, // one argument: nothing is interpreted
        {longest, true},
        {longest + u"a", false},
        {u"", false},
        {u"http://", false},
        {u"ftp://example.com", false},
        {u"file:///etc/passwd", false},
        {u"javascript:alert(1)", false},
        {u"-http://example.com", false},
        {u" http://example.com", false},
        {u"http://example.com/a b", false},
        {u"http://example.com/\n--new-window", false},
        {u"http://example.com/\u0085", false},
        {u"http://example.com/" + std::u16string(1, char16_t(0xD800)), false},
        {u"http://b\u00FCcher.example/", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browserUrlAccepted(c.url), c.accepted) << c.url.size();
}

TEST_F(BrowserTest, ARefusedUrlStartsNothingAndSaysSoOnce) {
    setBrowserCommandForTesting("/nonexistent/should-not-run");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(startBrowser(u"ftp://example.com"), 0);
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("refused"), std::string::npos);
    // One newline means one log line: a refusal must not be followed by a second message about a
    // failed start.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

TEST_F(BrowserTest, TheUrlIsTheCommandsOnlyArgument) {
    ScratchFolder scratch;
    std::string script = scratch / "browser";
    std::string output = scratch / "arguments";
    {
        std::ofstream out(script);
        // The script writes its argument count and first argument on separate lines, so a URL
        // split at "&" or ";" would show.
        out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << output << "'\n";
    }
    chmod(script.c_str(), 0700);
    setBrowserCommandForTesting(script.c_str());
    pid_t child = 0;
    ASSERT_EQ(startBrowser(u"https://example.com/a?b=c&d=$(id);e", &child), 1);
    int status = 0;
    // Waiting for the child ensures the output file is complete before it is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\nhttps://example.com/a?b=c&d=$(id);e\n");
}

TEST_F(BrowserTest, AMissingBrowserIsReportedAsNotStarted) {
    setBrowserCommandForTesting("kelvra-no-such-browser");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(startBrowser(u"http://example.com"), 0);
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("kelvra-no-such-browser"), std::string::npos);
}

} // namespace
} // namespace kelvra::host
