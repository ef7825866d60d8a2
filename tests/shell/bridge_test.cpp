/*
 * Tests the bridge that carries calls from the page to the app and answers back. parse_call takes
 * a JSON array holding a command name and optional arguments, and gives no call for any other
 * shape. A missing or null argument turns into an empty object. When the arguments nest too
 * deeply, the call is still returned, with a refusal text in place of being dropped. ok_answer and
 * error_answer wrap results in {"ok": ...} or {"err": ...}.
 */
#include "bridge.hpp"

#include <gtest/gtest.h>

namespace corvane::shell {
namespace {

TEST(ParseCall, AcceptsNameAndArguments) {
  auto c = parse_call(R"(["get_ticket", {"id": 7}])");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "get_ticket");
  EXPECT_EQ(c->args, json({{"id", 7}}));

  auto bare = parse_call(R"(["app_bootstrap"])");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->args, json::object());

  auto null_args = parse_call(R"(["app_bootstrap", null])");
  ASSERT_TRUE(null_args);
  EXPECT_EQ(null_args->args, json::object());
}

// No call results for text that is not JSON, a non-array, an empty array, a non-string name, or a
// third element.
TEST(ParseCall, RefusesMalformedCalls) {
  for (const char* text : {"", "not json", "{}", "[]", "[1, {}]", R"(["a", {}, 3])", "\"x\""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_call(text));
  }
}

// Nesting of 200,000 levels is still parsed into a named call, without failure. The refusal names
// the argument key when a member of the arguments is too deep, and omits it when the arguments
// themselves are. The limit is 256 levels, so 200 levels leave the refusal empty.
TEST(ParseCall, ArgumentsNestedTooDeeplyGetTheArgumentError) {
  for (std::size_t depth : {10'000, 100'000, 200'000}) {
    SCOPED_TRACE(depth);
    std::string deep = std::string(depth, '[') + std::string(depth, ']');
    auto c = parse_call(R"(["create_asset", {"input": )" + deep + "}]");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "create_asset");
    EXPECT_EQ(c->refusal,
              "invalid args `input` for command `create_asset`: nested more than 256 levels deep");
    auto keyless = parse_call(R"(["app_bootstrap", )" + deep + "]");
    ASSERT_TRUE(keyless);
    EXPECT_EQ(keyless->refusal,
              "invalid args for command `app_bootstrap`: nested more than 256 levels deep");
    // With no name there is no call to refuse, so no call is returned at all.
    EXPECT_FALSE(parse_call(deep));                         // no name at all
    EXPECT_FALSE(parse_call(R"(["a", {}, )" + deep + "]"));  // one element too many
  }
  auto fits = parse_call(R"(["x", {"a": )" + std::string(200, '[') + std::string(200, ']') + "}]");
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->refusal, "");
}

TEST(Answers, AreJsonThePageParses) {
  // The result text is spliced in as it is, so it must already be valid JSON.
  EXPECT_EQ(ok_answer("[1,2]"), R"({"ok":[1,2]})");
  EXPECT_EQ(ok_answer("null"), R"({"ok":null})");
  // Quotes, backslashes and line breaks in an error text stay data.
  json e = json::parse(error_answer("bad \"x\"\\\n</script>"));
  EXPECT_EQ(e["err"], "bad \"x\"\\\n</script>");
}

TEST(ChannelId, OnlyTheChannelMarker) {
  // Only an object with the single member __corvaneChannel holding an integer yields an id.
  EXPECT_EQ(channel_id(json{{"__corvaneChannel", 4}}), 4);
  EXPECT_FALSE(channel_id(json{{"__corvaneChannel", "4"}}));
  EXPECT_FALSE(channel_id(json{{"__corvaneChannel", 4}, {"x", 1}}));
  EXPECT_FALSE(channel_id(json(4)));
}

}  // namespace
}  // namespace corvane::shell
