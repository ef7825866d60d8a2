// Reading outside JSON with a cap on nesting: every reader answers or refuses text nested far
// deeper than any real value, instead of running out of stack.
#include "json.hpp"

#include "repair_shop.hpp"

using corvane::json;
using corvane::test::Driver;
using corvane::test::RepairShop;
using corvane::test::TempDir;
namespace codec = corvane::codec;

namespace {

// Builds `levels` empty arrays nested inside each other. For example, 3 gives "[[[]]]", which is
// three containers deep with nothing inside the innermost.
std::string nested_arrays(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// Builds `levels` objects, each holding the next under key "a", with 1 at the bottom: 2 gives
// {"a":{"a":1}}. Each level costs five characters to open and one to close, so the reserve of
// levels * 6 + 1 is exact.
std::string nested_objects(std::size_t levels) {
  std::string s;
  s.reserve(levels * 6 + 1);
  for (std::size_t i = 0; i < levels; ++i) s += "{\"a\":";
  s += "1";
  s.append(levels, '}');
  return s;
}

// These depths are far past the cap, up to 200,000 levels, so every reader has to stop at the cap
// instead of walking each level.
constexpr std::size_t kDepths[] = {10'000, 100'000, 200'000};

TEST(BoundedParse, ReadsUpToTheCapAndSaysWhereItCut) {
  auto at_cap = codec::parse_bounded(nested_arrays(codec::kMaxDepth));
  EXPECT_TRUE(at_cap.ok);
  EXPECT_FALSE(at_cap.too_deep);

  // Each open container adds one entry to `members`. The outer object enters "input", its array
  // adds an unnamed element, the inner object enters "x", and the 300 arrays add unnamed entries.
  // The path is cut at kMaxDepth entries, which records where reading stopped without holding
  // every level.
  auto over = codec::parse_bounded(R"({"input":[{"x":)" + nested_arrays(300) + "}]}");
  EXPECT_FALSE(over.ok);
  ASSERT_TRUE(over.too_deep);
  ASSERT_EQ(over.members.size(), codec::kMaxDepth);
  EXPECT_EQ(over.members[0], "input");
  EXPECT_EQ(over.members[1], "");
  EXPECT_EQ(over.members[2], "x");
  EXPECT_EQ(over.members[3], "");

  // Truncated text is a plain syntax failure: it is neither ok nor too_deep, and its value is
  // discarded. This lets a caller tell broken text apart from text that is too deep.
  auto broken = codec::parse_bounded("[1, 2");
  EXPECT_FALSE(broken.ok);
  EXPECT_FALSE(broken.too_deep);
  EXPECT_TRUE(broken.value.is_discarded());
  // `parse` gives a discarded value one level past the cap. Below the cap, the result equals the
  // expected object whatever the key order in the text, and the non-ASCII string comes through as
  // written.
  EXPECT_TRUE(codec::parse(nested_objects(codec::kMaxDepth + 1)).is_discarded());
  EXPECT_EQ(codec::parse(R"({"b":[1,{"c":null}],"a":"é"})"),
            (json{{"a", "é"}, {"b", {1, {{"c", nullptr}}}}}));
}

// `parse_stored` accepts spaces around the value. Plain words, bytes before the opening brace,
// nesting past the cap and empty text all read as null rather than as an error.
TEST(BoundedParse, StoredTextThatIsNotJsonIsNull) {
  EXPECT_EQ(codec::parse_stored(R"( {"a":1} )"), (json{{"a", 1}}));
  for (const std::string& text : {std::string("not json"), std::string("\xEF\xBB\xBF{\"a\":1}"),
                                  nested_arrays(codec::kMaxDepth + 1), std::string()}) {
    // Only the first 20 characters go into the trace, so the deep inputs don't flood the failure
    // output.
    SCOPED_TRACE(text.substr(0, 20));
    EXPECT_EQ(codec::parse_stored(text), nullptr);
  }
}

const char* const kTooDeepInput =
    "invalid args `input` for command `create_asset`: nested more than 256 levels deep";

TEST(DeepJson, ArgumentsAreRefusedThroughTheDriverAndTheDispatcher) {
  TempDir home;
  Driver d(home.path());
  RepairShop shop;
  for (std::size_t depth : kDepths) {
    SCOPED_TRACE(depth);
    for (const std::string& deep : {nested_arrays(depth), nested_objects(depth)}) {
      EXPECT_EQ(d.send_line(R"({"cmd":"create_asset","args":{"input":)" + deep + "}}"),
                (json{{"err", kTooDeepInput}}));
      auto r = corvane::dispatch_text(shop.state, "create_asset", R"({"input":)" + deep + "}");
      ASSERT_TRUE(r);
      EXPECT_EQ(r->body, kTooDeepInput);
    }
    // Arguments that are not an object name no key; a deep request line outside the
    // arguments is no request at all.
    EXPECT_EQ(d.send_line(R"({"cmd":"app_bootstrap","args":)" + nested_arrays(depth) + "}"),
              (json{{"err",
                     "invalid args for command `app_bootstrap`: nested more than 256 levels "
                     "deep"}}));
    EXPECT_EQ(d.send_line(R"({"cmd":"app_bootstrap","x":)" + nested_arrays(depth) + "}"),
              (json{{"err", "bad request line"}}));
  }
  // Still serving, and nothing was written.
  EXPECT_EQ(d.send("app_bootstrap")["ok"]["employee_count"], 0);
  EXPECT_EQ(shop.count("assets"), 2);
}

// Stored JSON written by another tool, or before arguments were capped.
TEST(DeepJson, StoredValuesReadAsTextThatIsNotJson) {
  RepairShop shop;
  int64_t ticket = shop.create_ticket();
  shop.sql("INSERT INTO custom_field_defs (asset_type_id, key, label, field_type) "
           "VALUES (1, 'size', 'Size', 'select')");
  auto store = [&](const char* sql, const std::string& text) {
    auto r = shop.db().with([&](corvane::Conn& c) { return c.exec(sql, text); });
    ASSERT_TRUE(r) << r.error().text();
  };
  // These defaults are read before any deep value is stored, so the later comparison shows that
  // deep stored terms fall back to them.
  json defaults = shop.ok("get_signature_terms");
  for (std::size_t depth : kDepths) {
    SCOPED_TRACE(depth);
    std::string deep = nested_objects(depth);
    store("UPDATE assets SET fields = ?1 WHERE id = 1", deep);
    store("UPDATE custom_field_defs SET options = ?1", deep);
    store("UPDATE employees SET permissions = ?1 WHERE id = 2", deep);
    store("INSERT INTO settings (key, value) VALUES ('sign.terms', ?1) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
          deep);

    EXPECT_EQ(shop.ok("get_asset", {{"id", 1}})["fields"], nullptr);
    EXPECT_EQ(shop.ok("list_customer_assets", {{"customerId", 1}})[0]["fields"], nullptr);
    EXPECT_EQ(shop.ok("get_ticket", {{"id", ticket}})["asset_fields"], nullptr);
    EXPECT_EQ(shop.ok("list_asset_types")[0]["fields"][0]["options"], nullptr);
    // Deep stored permissions read as an empty object, where the other deep fields read as null.
    EXPECT_EQ(shop.ok("list_employees")[1]["permissions"], json::object());
    EXPECT_EQ(shop.ok("get_signature_terms"), defaults);
  }
}

}  // namespace
