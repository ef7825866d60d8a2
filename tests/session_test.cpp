/*
 * Tests the sign-in and permission rules of Session, and the exception that lets settings be saved
 * before anyone can sign in. Each permission check passes for an owner. For other roles, a check
 * fails only when the permission object holds a JSON false under the area name, or under "action."
 * plus the action name. A Session with nothing set fails every check with "Not signed in." until
 * set is called, and clear returns it to that state.
 */
#include "session.hpp"
#include "test_support.hpp"

using namespace corvane;
using corvane::test::TestApp;

namespace {

// Only a literal false denies. The values true, null, 0 and "false" all pass, and so does a
// permission value that is an array or null rather than an object.
TEST(Session, PermissionRule) {
  const char* kDenied = "You don't have access to repairs.";
  const char* kActionDenied = "You're not allowed to do that \u2014 ask an owner.";
  struct Case {
    const char* role;
    json perms;
    const char* area_error;    // require_area("repairs"), nullptr = passes
    const char* action_error;  // require_action("delete")
  } cases[] = {
      {"owner", {{"repairs", false}, {"action.delete", false}}, nullptr, nullptr},
      {"manager", json::object(), nullptr, nullptr},
      {"manager", {{"repairs", true}}, nullptr, nullptr},
      {"manager", {{"repairs", nullptr}}, nullptr, nullptr},
      {"manager", {{"repairs", 0}}, nullptr, nullptr},
      {"manager", {{"repairs", "false"}}, nullptr, nullptr},
      {"manager", {{"repairs", false}}, kDenied, nullptr},
      {"technician", {{"delete", false}}, nullptr, nullptr},  // needs the "action." prefix
      {"technician", {{"action.delete", false}}, nullptr, kActionDenied},
      {"technician", json::array({"repairs"}), nullptr, nullptr},
      {"technician", json(nullptr), nullptr, nullptr},
      {"Owner", {{"repairs", false}}, kDenied, nullptr},  // role compared exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.role) + " " + c.perms.dump());
    // A fresh Session for each case, so no role or permission carries over between rows.
    Session s;
    s.set(7, c.role, c.perms);
    auto area = s.require_area("repairs");
    auto action = s.require_action("delete");
    EXPECT_EQ(area ? "" : area.error().text(), c.area_error ? c.area_error : "");
    EXPECT_EQ(action ? "" : action.error().text(), c.action_error ? c.action_error : "");
  }
}

TEST(Session, NobodySignedIn) {
  Session s;
  // All three checks share one refusal before sign-in. require_owner, a free function, has its own
  // text.
  EXPECT_EQ(s.require_area("repairs").error().text(), "Not signed in.");
  EXPECT_EQ(s.require_action("delete").error().text(), "Not signed in.");
  EXPECT_EQ(s.require_signed_in().error().text(), "Not signed in.");
  EXPECT_FALSE(s.current_id());
  EXPECT_FALSE(s.is_owner());
  EXPECT_EQ(require_owner(s).error().text(), "This action requires an Owner sign-in.");
  // An empty permission object is enough here, since the owner role passes every check anyway.
  s.set(4, "owner", json::object());
  EXPECT_EQ(s.current_id(), 4);
  EXPECT_TRUE(s.is_owner());
  s.clear();
  EXPECT_FALSE(s.current_id());
}

// Only the nine members a save must carry; the rest are left out and get their defaults.
json some_settings() {
  return {{"shop_name", "Fix-It"},  {"country", "GB"},        {"currency", "GBP"},
          {"currency_symbol", "£"}, {"tax_label", "VAT"},     {"tax_rate", 0.2},
          {"locale", "en-GB"},      {"trade_preset", "phones"}, {"setup_complete", true}};
}

// save_settings needs an owner only once an employee row exists. Signing in as a manager is
// refused, and signing in as owner is accepted.
TEST(Session, FirstRunExceptionOfSaveSettings) {
  TestApp app;
  // No employee yet: anybody may save (the setup wizard runs signed out).
  EXPECT_EQ(app.ok("save_settings", {{"settings", some_settings()}}), json(nullptr));
  // A disabled employee ends the first run too.
  ASSERT_TRUE(app.db().with([](Conn& c) {
    // The employee is inactive (active 0), yet the next save is still refused. Inactive employees
    // count, but deleted ones do not.
    return c.exec("INSERT INTO employees (name, role, active) VALUES ('Ann', 'owner', 0)");
  }));
  EXPECT_EQ(app.err("save_settings", {{"settings", some_settings()}}),
            "This action requires an Owner sign-in.");
  app.sign_in_as(1, "manager");
  EXPECT_EQ(app.err("save_settings", {{"settings", some_settings()}}),
            "This action requires an Owner sign-in.");
  app.sign_in_as(1, "owner");
  EXPECT_EQ(app.ok("save_settings", {{"settings", some_settings()}}), json(nullptr));
  // Deleted employees do not count.
  ASSERT_TRUE(app.db().with([](Conn& c) {
    return c.exec("UPDATE employees SET deleted_at = datetime('now')");
  }));
  // The session is cleared before the last save, so that save passes through the first-run
  // exception and not through the owner sign-in.
  app.state.session.clear();
  EXPECT_EQ(app.ok("save_settings", {{"settings", some_settings()}}), json(nullptr));
}

}  // namespace
