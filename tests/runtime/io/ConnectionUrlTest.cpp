/*
 * Feeds connection URLs to ParseConnectionURL and compares the parts it hands back. The helper
 * parse turns the runtime strings into a Parsed value of optional C++ strings, which keeps a null
 * part distinct from an empty one. The fixture replaces the stack trace hook with a counter, so
 * the tests can also tell whether a URL was reported as malformed.
 */
#include "runtime/io/ConnectionUrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/vm/RuntimeHooks.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

int g_traces = 0;

class ConnectionUrlTest : public test::RuntimeFixture {
  protected:
    void SetUp() override {
        // The base set-up runs first, so it cannot replace the counting hook installed below.
        RuntimeFixture::SetUp();
        g_traces = 0;
        runtimeHooks().printStackTrace = [] { ++g_traces; };
    }
};

// A null String becomes nullopt and an empty one becomes "", a difference the expected values rely
// on.
std::optional<std::string> text(String* string) {
    if (!string) return std::nullopt;
    return toCText(string);
}

struct Parsed {
    std::optional<std::string> protocol, host;
    int32_t port;
    std::optional<std::string> file, query;
    bool operator==(const Parsed&) const = default;
};

// Nulls print without quotes, so a failure message tells null from "".
void PrintTo(const Parsed& p, std::ostream* out) {
    auto show = [](const std::optional<std::string>& s) {
        return s ? "\"" + *s + "\"" : std::string("null");
    };
    *out << show(p.protocol) << " " << show(p.host) << " " << p.port << " " << show(p.file) << " "
         << show(p.query);
}

Parsed parse(String* url) {
    // Left uninitialised on purpose: the parser must write all of them, even for a URL it rejects.
    // The port starts at -1 so that one left unset differs from the 0 reported for no port.
    String *protocol, *host, *file, *query, *ref;
    int32_t port = -1;
    ParseConnectionURL(url, &protocol, &host, &port, &file, &query, &ref);
    EXPECT_EQ(ref, nullptr);
    return {text(protocol), text(host), port, text(file), text(query)};
}

TEST_F(ConnectionUrlTest, SplitsSchemeHostPortFileAndQuery) {
    // A missing file is "" but a missing query is null, and a query keeps its leading '?'. A
    // missing port is 0.
    const std::vector<std::pair<const char*, Parsed>> cases = {
        {"http://h/a?b=1", {"http", "h", 0, "/a", "?b=1"}},
        {"http://h:8080/a", {"http", "h", 8080, "/a", std::nullopt}},
        {"http://h", {"http", "h", 0, "", std::nullopt}},
        {"socket://127.0.0.1:5000", {"socket", "127.0.0.1", 5000, "", std::nullopt}},
        {"https://h:443/p/q.txt?x=1&y=2", {"https", "h", 443, "/p/q.txt", "?x=1&y=2"}},
        {"http://h/p?q?r", {"http", "h", 0, "/p", "?q?r"}},
        // A ':' behind the first '/' belongs to the file.
        {"http://h/a:b/c", {"http", "h", 0, "/a:b/c", std::nullopt}},
        // The port is read as C's atoi reads it.
        {"http://h:x/", {"http", "h", 0, "/", std::nullopt}},
        {"http://h:12ab/", {"http", "h", 12, "/", std::nullopt}},
        {"http://h:/", {"http", "h", 0, "/", std::nullopt}},
        // A query straight after the host stays in the host: the file starts only at a '/'.
        {"http://h?x=1", {"http", "h?x=1", 0, "", std::nullopt}},
        {"http://", {"http", "", 0, "", std::nullopt}},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(parse(String::initFromCString(url)), expected);
    }
    EXPECT_EQ(g_traces, 0);
}

TEST_F(ConnectionUrlTest, MalformedUrlsAreReportedAndYieldNothing) {
    const Parsed nothing{std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt};
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse(nullptr), nothing);
    EXPECT_EQ(parse(String::initFromCString("socket:127.0.0.1:80")), nothing);
    EXPECT_EQ(parse(String::initFromCString("")), nothing);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Each of the three inputs (null, no "//" after the scheme, empty) prints one line and asks
    // for one stack trace.
    EXPECT_EQ(printed, "ParseConnectionURL\nParseConnectionURL\nParseConnectionURL\n");
    EXPECT_EQ(g_traces, 3);
}

TEST_F(ConnectionUrlTest, ALongUrlIsReadFromItsOwnBlock) {
    const std::string file = "/" + std::string(300, 'f');
    String* url = String::initFromCString(("http://host.test:81" + file + "?q").c_str());
    // Guards the premise: at 322 characters the text must lie outside the String object, or the
    // test would not exercise that storage.
    ASSERT_FALSE(url->isInline());
    EXPECT_EQ(parse(url), (Parsed{"http", "host.test", 81, file, "?q"}));
}

} // namespace
} // namespace kelvra
