/*
 * Checks how the dispatcher answers around each command: unknown names, argument decoding, the
 * order of argument and access checks, and the exact text of replies. Every test goes through a
 * fresh TestApp and uses err, ok or call to see the error text, the decoded value or the raw reply
 * body.
 */
#include "test_support.hpp"

using corvane::json;
using corvane::test::TestApp;

namespace {

struct ArgCase {
  const char* cmd;
  json args;
  const char* error;
};

// Every argument error is answered before any access check or database work.
TEST(Dispatcher, ArgumentAndNameErrors) {
  TestApp app;
  // Names are matched exactly: a changed case, a hyphen and a trailing space all miss, and the
  // message quotes the name as given, hence the double space. Numeric arguments are strict: null,
  // strings and fractions are refused, and a u64 refuses negatives too, each with the decoder's
  // own wording. Once the arguments decode, list_audit answers with the owner check.
  const ArgCase cases[] = {
      {"no_such_command", json::object(), "Command no_such_command not found"},
      {"Get_settings", json::object(), "Command Get_settings not found"},
      {"get-settings", json::object(), "Command get-settings not found"},
      {"get_settings ", json::object(), "Command get_settings  not found"},
      {"record_first_render", json::object(),
       "command record_first_render missing required key firstRenderMs"},
      {"record_first_render", {{"firstRenderMs", nullptr}},
       "invalid args `firstRenderMs` for command `record_first_render`: invalid type: null, "
       "expected u64"},
      {"record_first_render", {{"firstRenderMs", "12"}},
       "invalid args `firstRenderMs` for command `record_first_render`: invalid type: string "
       "\"12\", expected u64"},
      {"record_first_render", {{"firstRenderMs", 2.5}},
       "invalid args `firstRenderMs` for command `record_first_render`: invalid type: floating "
       "point `2.5`, expected u64"},
      {"record_first_render", {{"firstRenderMs", -3}},
       "invalid args `firstRenderMs` for command `record_first_render`: invalid value: integer "
       "`-3`, expected u64"},
      {"list_audit", {{"limit", 1.5}},
       "invalid args `limit` for command `list_audit`: invalid type: floating point `1.5`, "
       "expected i64"},
      {"list_audit", {{"limit", "300"}},
       "invalid args `limit` for command `list_audit`: invalid type: string \"300\", expected "
       "i64"},
      // argument errors come before the owner check …
      {"save_settings", json::object(), "command save_settings missing required key settings"},
      {"save_settings", {{"settings", nullptr}},
       "invalid args `settings` for command `save_settings`: invalid type: null, expected "
       "struct ShopSettings"},
      // … which answers once the arguments decode
      {"list_audit", json::object(), "This action requires an Owner sign-in."},
      {"list_audit", {{"limit", nullptr}}, "This action requires an Owner sign-in."},
      {"native_print", json::object(), "native_print is only implemented on macOS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " " + c.args.dump());
    EXPECT_EQ(app.err(c.cmd, c.args), c.error);
  }
}

TEST(Dispatcher, OptionalAbsentAndNullAreTheSame) {
  TestApp app;
  app.sign_in_as(1, "owner");
  // For list_audit, a missing limit and a null limit give identical replies.
  EXPECT_EQ(app.ok("list_audit", json::object()), app.ok("list_audit", {{"limit", nullptr}}));
}

TEST(Dispatcher, RepliesKeepDeclarationOrder) {
  TestApp app;
  auto r = app.call("startup_timings");
  ASSERT_TRUE(r.ok);
  // Bodies are compared as text, so the keys must come in the reply's declaration order; the test
  // app reports zero for both timings.
  EXPECT_EQ(r.body, R"({"db_open_ms":0,"backend_ready_ms":0})");
  auto b = app.call("app_bootstrap");
  ASSERT_TRUE(b.ok);
  // The bootstrap body starts with the settings object, shop_name first, and ends with
  // employee_count followed by app_version.
  EXPECT_EQ(b.body.rfind(R"({"settings":{"shop_name":"My Corvane","country":"US")", 0), 0u);
  EXPECT_NE(b.body.find(R"("employee_count":0,"app_version":"0.1.11"})"), std::string::npos);
}

TEST(Dispatcher, SignOutAlwaysSucceeds) {
  TestApp app;
  EXPECT_EQ(app.ok("sign_out"), json(nullptr));
  app.sign_in_as(3, "cashier");
  EXPECT_EQ(app.ok("sign_out"), json(nullptr));
  // sign_out returns null whether or not anyone is signed in, and afterwards no session id
  // remains.
  EXPECT_FALSE(app.state.session.current_id());
}

}  // namespace
