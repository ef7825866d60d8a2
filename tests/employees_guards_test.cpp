/*
 * Tests of the guards on the employee commands: which commands demand an owner session, how the
 * last owner account is protected, what unknown ids return, and how employees are listed, stored
 * and audited. Each test builds its own TestApp. create() makes an employee through
 * create_employee and returns its id, so the first call in a test runs with no session at all.
 */
#include "test_support.hpp"

using corvane::json;
using corvane::test::TestApp;

namespace {

constexpr const char* kOwnerOnly = "This action requires an Owner sign-in.";
constexpr const char* kNoRows = "database error: Query returned no rows";

int64_t create(TestApp& app, const std::string& name, const std::string& role) {
  return app.ok("create_employee", {{"input", {{"name", name}, {"role", role}}}}).get<int64_t>();
}

// The first employee can be created with no session. Once one exists, create_employee needs an
// owner. A missing role is refused at argument parsing.
TEST(EmployeesAccess, FirstRunThenOwnerOnly) {
  TestApp app;
  EXPECT_EQ(app.err("create_employee", {{"input", {{"name", "X"}}}}),
            "invalid args `input` for command `create_employee`: missing field `role`");
  int64_t first = create(app, "Olga", "owner");
  EXPECT_EQ(app.err("create_employee", {{"input", {{"name", "B"}, {"role", "cashier"}}}}),
            kOwnerOnly);
  // A manager gets the owner-only error from all nine commands, including the read-only
  // list_login_events.
  app.sign_in_as(7, "manager");
  const std::pair<const char*, json> calls[] = {
      {"create_employee", {{"input", {{"name", "B"}, {"role", "cashier"}}}}},
      {"update_employee", {{"id", first}, {"name", "X"}, {"role", "owner"}}},
      {"set_employee_active", {{"id", first}, {"active", true}}},
      {"set_employee_permissions", {{"id", first}, {"permissions", json::object()}}},
      {"set_employee_password", {{"id", first}, {"password", "pw"}}},
      {"set_employee_avatar", {{"id", first}, {"avatar", ""}}},
      {"delete_employee", {{"id", first}}},
      {"unlock_employee", {{"id", first}}},
      {"list_login_events", json::object()},
  };
  for (const auto& [cmd, args] : calls) {
    SCOPED_TRACE(cmd);
    EXPECT_EQ(app.err(cmd, args), kOwnerOnly);
  }
  // list_employees needs neither an owner nor any session.
  EXPECT_EQ(app.ok("list_employees").size(), 1u);
  app.state.session.clear();
  EXPECT_EQ(app.ok("list_employees").size(), 1u) << "the sign-in screen needs no session";
}

// The only owner can't be deleted, disabled or demoted, but can be renamed or set active. For an
// unknown id, delete, disable and a non-owner update fail with no row. Update to owner, enable,
// unlock and avatar return null instead.
TEST(EmployeesGuards, LastOwnerAndUnknownIds) {
  TestApp app;
  int64_t owner = create(app, "Olga", "owner");
  app.sign_in_as(owner, "owner");
  int64_t tech = create(app, "Tess", "technician");
  const int64_t unknown = 999;
  struct Case {
    const char* cmd;
    json args;
    const char* error;  // nullptr: succeeds
  };
  const Case cases[] = {
      {"delete_employee", {{"id", owner}}, "You can't delete the only owner account."},
      {"set_employee_active", {{"id", owner}, {"active", false}},
       "You can't disable the only owner account."},
      {"update_employee", {{"id", owner}, {"name", "Olga"}, {"role", "manager"}},
       "You can't change the only owner's role \u2014 promote another owner first."},
      {"update_employee", {{"id", owner}, {"name", "Olga K"}, {"role", "owner"}}, nullptr},
      {"set_employee_active", {{"id", owner}, {"active", true}}, nullptr},
      {"delete_employee", {{"id", unknown}}, kNoRows},
      {"set_employee_active", {{"id", unknown}, {"active", false}}, kNoRows},
      {"update_employee", {{"id", unknown}, {"name", "N"}, {"role", "cashier"}}, kNoRows},
      {"update_employee", {{"id", unknown}, {"name", "N"}, {"role", "owner"}}, nullptr},
      {"set_employee_active", {{"id", unknown}, {"active", true}}, nullptr},
      {"unlock_employee", {{"id", unknown}}, nullptr},
      {"set_employee_avatar", {{"id", unknown}, {"avatar", "data:x"}}, nullptr},
      {"update_employee", {{"id", tech}, {"name", "Tess"}, {"role", "boss"}},
       "database error: CHECK constraint failed: role IN ('owner', 'manager', 'technician', "
       "'cashier')"},
      {"delete_employee", {{"id", tech}}, nullptr},
      {"delete_employee", {{"id", tech}}, kNoRows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " " + c.args.dump());
    if (c.error)
      EXPECT_EQ(app.err(c.cmd, c.args), c.error);
    else
      EXPECT_EQ(app.ok(c.cmd, c.args), json(nullptr));
  }
  // After the cases only the renamed owner is left, and still active.
  json list = app.ok("list_employees");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Olga K");
  EXPECT_TRUE(list[0]["active"]);
}

// Ann and Bob are both disabled owners. Ann can still be demoted because Bob counts, but then Bob
// is the only owner and can't be deleted. Disabled owners therefore still count.
TEST(EmployeesGuards, DisabledOwnersStillCount) {
  TestApp app;
  int64_t a = create(app, "Ann", "owner");
  app.sign_in_as(a, "owner");
  int64_t b = create(app, "Bob", "owner");
  app.ok("set_employee_active", {{"id", a}, {"active", false}});
  app.ok("set_employee_active", {{"id", b}, {"active", false}});
  app.ok("update_employee", {{"id", a}, {"name", "Ann"}, {"role", "manager"}});
  EXPECT_EQ(app.err("delete_employee", {{"id", b}}), "You can't delete the only owner account.");

  TestApp two;
  int64_t c = create(two, "Cy", "owner");
  two.sign_in_as(c, "owner");
  int64_t d = create(two, "Di", "owner");
  // Of two owners, one can be deleted, here the signed-in one, after which the other is protected.
  two.ok("delete_employee", {{"id", c}});
  EXPECT_EQ(two.err("delete_employee", {{"id", d}}), "You can't delete the only owner account.");
}

// The expected list runs Zed (owner), Mia and Rob (managers by name), Bob (technician), then the
// disabled cashier Al. It leaves out the deleted Gone and the lowercase bob, who was renamed Rob.
TEST(EmployeesRecords, ListOrderPermissionsAndAudit) {
  TestApp app;
  int64_t owner = create(app, "Zed", "owner");
  app.sign_in_as(owner, "owner");
  int64_t t2 = create(app, "bob", "technician");
  create(app, "Bob", "technician");
  int64_t cashier = create(app, "Al", "cashier");
  create(app, "Mia", "manager");
  int64_t gone = create(app, "Gone", "manager");
  app.ok("delete_employee", {{"id", gone}});
  app.ok("set_employee_active", {{"id", cashier}, {"active", false}});
  app.ok("set_employee_permissions",
         {{"id", t2}, {"permissions", {{"repairs", false}, {"action.delete", false}, {"pos", true}}}});
  // Permissions text that isn't JSON is written directly, so the test can check that it is read
  // back as an empty object.
  ASSERT_TRUE(app.db().with([&](corvane::Conn& c) {
    return c.exec("UPDATE employees SET permissions = 'not json' WHERE id = ?1", cashier);
  }));
  app.ok("update_employee", {{"id", t2}, {"name", "Rob"}, {"role", "manager"}});

  json list = app.ok("list_employees");
  std::vector<std::string> names;
  for (const auto& e : list) names.push_back(e["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Zed", "Mia", "Rob", "Bob", "Al"}));
  EXPECT_FALSE(list[4]["active"]);
  EXPECT_EQ(list[4]["permissions"], json::object());
  EXPECT_EQ(list[2]["permissions"], (json{{"action.delete", false}, {"pos", true}, {"repairs", false}}));
  auto stored = app.db().with([&](corvane::Conn& c) {
    return c.query_one("SELECT permissions FROM employees WHERE id = ?1",
                       [](const corvane::Row& r) { return r.text(0); }, t2);
  });
  // Permissions are stored as compact JSON text with keys in sorted order, not in the order they
  // were sent.
  EXPECT_EQ(*stored, R"({"action.delete":false,"pos":true,"repairs":false})");

  // Newest first: the last four command calls in reverse order. The raw UPDATE wrote no audit row.
  json audit = app.ok("list_audit", {{"limit", 4}});
  EXPECT_EQ(audit[0]["action"], "update_employee");
  EXPECT_EQ(audit[0]["entity_id"], std::to_string(t2));
  EXPECT_EQ(audit[0]["detail"], "Rob (manager)");
  EXPECT_EQ(audit[1]["action"], "set_permissions");
  EXPECT_EQ(audit[2]["action"], "disable_employee");
  EXPECT_EQ(audit[3]["action"], "delete_employee");
}

}  // namespace
