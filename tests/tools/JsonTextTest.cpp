// Data sources are read strictly: a key repeated in one object would drop what its first use held.
#include "tools/lib/JsonText.h"

#include <gtest/gtest.h>

namespace kelvra::tools {
namespace {

TEST(JsonTextTest, CommentsAndTheSameKeyInDifferentObjectsAreRead) {
    const nlohmann::json j = ParseJsonText(R"({
      // a comment
      "a": { "x": 1 }, "b": { "x": 2, "c": [ { "x": 3 }, { "x": 4 } ] }
    })");
    EXPECT_EQ(j["a"]["x"], 1);
    EXPECT_EQ(j["b"]["c"][1]["x"], 4);
}

TEST(JsonTextTest, AKeyGivenTwiceInOneObjectIsRefused) {
    EXPECT_THROW(ParseJsonText(R"({ "slots": { "1": "a" }, "other": 0, "slots": { "2": "b" } })"),
                 JsonDuplicateKey);
    EXPECT_THROW(ParseJsonText(R"({ "a": [ { "x": 1, "x": 2 } ] })"), JsonDuplicateKey);
    EXPECT_THROW(ParseJsonText("{ \"a\": "), nlohmann::json::parse_error);
}

} // namespace
} // namespace kelvra::tools
