/*
 * Tests of employee sign-in, lockout, login events and password hashing. Shop builds a fixed cast
 * under an owner session. StateMachine walks one table of steps in order, and each step's expected
 * counters depend on the steps before it. scalar and login_log read columns and login_events
 * directly, to check side effects the command replies don't show. The password tests call
 * hash_password and verify_password directly and check them against a string made with the argon2
 * library.
 */
#include <argon2.h>

#include "employees.hpp"
#include "test_support.hpp"

using corvane::json;
using corvane::Secret;
using corvane::test::TestApp;
namespace employees = corvane::employees;

namespace {

constexpr const char* kOwnerOnly = "This action requires an Owner sign-in.";
constexpr const char* kNoRows = "database error: Query returned no rows";
constexpr const char* kLocked =
    "Your account is locked after too many failed sign-in attempts. Please ask the Owner to "
    "unlock it.";
constexpr const char* kDisabled =
    "This account has been disabled. Ask the shop owner to re-enable it.";

// A null password leaves the key out of the input entirely, unlike an empty string.
int64_t create(TestApp& app, const std::string& name, const std::string& role,
               json password = nullptr) {
  json input = {{"name", name}, {"role", role}};
  if (!password.is_null()) input["password"] = password;
  return app.ok("create_employee", {{"input", input}}).get<int64_t>();
}

// Binds id to ?1, reads the first column of the single row as an integer, and dereferences the
// result.
int64_t scalar(TestApp& app, const std::string& sql, int64_t id) {
  return *app.db().with(
      [&](corvane::Conn& c) { return c.query_one(sql, [](const corvane::Row& r) { return r.i64(0); }, id); });
}

struct LoginRow {
  int64_t count;
  std::string last_outcome;
};
// Returns the number of login events and the outcome of the one with the highest id, or an empty
// string when there are none.
LoginRow login_log(TestApp& app) {
  return *app.db().with([](corvane::Conn& c) {
    return c.query_one(
        "SELECT COUNT(*), COALESCE((SELECT outcome FROM login_events ORDER BY id DESC LIMIT 1), '') "
        "FROM login_events",
        [](const corvane::Row& r) { return LoginRow{r.i64(0), r.text(1)}; });
  });
}

// A shop with an owner, a technician, an employee without a password and a disabled one.
struct Shop {
  TestApp app;
  int64_t owner, tech, nopass, disabled, gone;
  // The owner is created first, while no employee exists, and is signed in before the rest, which
  // need an owner. Dora is disabled and Gus deleted, so Gus's id refers to no row.
  Shop() {
    owner = create(app, "Olga", "owner", "owner-pw");
    app.sign_in_as(owner, "owner");
    tech = create(app, "Tess", "technician", "tech-pw");
    nopass = create(app, "Ned", "cashier");
    disabled = create(app, "Dora", "manager", "dora-pw");
    app.ok("set_employee_active", {{"id", disabled}, {"active", false}});
    gone = create(app, "Gus", "technician");
    app.ok("delete_employee", {{"id", gone}});
  }
};

// A technician is locked on the fifth failure in a row; the reply changes and the event is logged
// as locked_out. While locked, every attempt is logged as locked_out but the count stays at 5. A
// success or an unlock resets it to 0. The owner counts failures past 5 without ever locking.
TEST(EmployeesSignIn, StateMachine) {
  Shop shop;
  TestApp& app = shop.app;
  enum Kind { SignIn, Unlock };
  struct Step {
    const char* label;
    Kind kind;
    int64_t who;
    json password;         // null: not sent
    const char* error;     // nullptr: signs in
    const char* logged;    // nullptr: no login event
    int64_t attempts;      // failed_attempts afterwards
    bool locked;           // locked afterwards
  };
  const Step steps[] = {
      {"tech wrong 1", SignIn, shop.tech, "nope", "Incorrect password.", "failed", 1, false},
      {"tech wrong 2", SignIn, shop.tech, "nope", "Incorrect password.", "failed", 2, false},
      {"tech right resets", SignIn, shop.tech, "tech-pw", nullptr, "success", 0, false},
      {"tech wrong 1", SignIn, shop.tech, "x", "Incorrect password.", "failed", 1, false},
      {"tech wrong 2", SignIn, shop.tech, "x", "Incorrect password.", "failed", 2, false},
      {"tech missing password is the empty text", SignIn, shop.tech, nullptr,
       "Incorrect password.", "failed", 3, false},
      {"tech wrong 4", SignIn, shop.tech, "x", "Incorrect password.", "failed", 4, false},
      {"tech wrong 5 locks", SignIn, shop.tech, "x", kLocked, "locked_out", 5, true},
      {"locked: right password refused", SignIn, shop.tech, "tech-pw", kLocked, "locked_out", 5,
       true},
      {"locked: wrong password refused, not counted", SignIn, shop.tech, "x", kLocked,
       "locked_out", 5, true},
      {"unlock", Unlock, shop.tech, nullptr, nullptr, nullptr, 0, false},
      {"tech right after unlock", SignIn, shop.tech, "tech-pw", nullptr, "success", 0, false},
      {"owner wrong 1", SignIn, shop.owner, "x", "Incorrect password.", "failed", 1, false},
      {"owner wrong 2", SignIn, shop.owner, "x", "Incorrect password.", "failed", 2, false},
      {"owner wrong 3", SignIn, shop.owner, "x", "Incorrect password.", "failed", 3, false},
      {"owner wrong 4", SignIn, shop.owner, "x", "Incorrect password.", "failed", 4, false},
      {"owner wrong 5 never locks", SignIn, shop.owner, "x", "Incorrect password.", "failed", 5,
       false},
      {"owner wrong 6", SignIn, shop.owner, "x", "Incorrect password.", "failed", 6, false},
      {"owner right", SignIn, shop.owner, "owner-pw", nullptr, "success", 0, false},
      {"no password, none sent", SignIn, shop.nopass, nullptr, nullptr, "success", 0, false},
      {"no password, any text", SignIn, shop.nopass, "whatever", nullptr, "success", 0, false},
      {"disabled, right password", SignIn, shop.disabled, "dora-pw", kDisabled, nullptr, 0,
       false},
      {"disabled, wrong password", SignIn, shop.disabled, "x", kDisabled, nullptr, 0, false},
      {"deleted id", SignIn, shop.gone, nullptr, kNoRows, nullptr, 0, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.label);
    // Signing in as the owner again before each step undoes the switch made by a successful
    // sign-in, and gives unlock_employee the owner session it needs.
    app.sign_in_as(shop.owner, "owner");
    LoginRow before = login_log(app);
    json args = {{"id", s.who}};
    if (!s.password.is_null()) args["password"] = s.password;
    if (s.kind == Unlock) {
      EXPECT_EQ(app.ok("unlock_employee", {{"id", s.who}}), json(nullptr));
    } else if (s.error) {
      EXPECT_EQ(app.err("sign_in_employee", args), s.error);
      EXPECT_EQ(app.state.session.current_id(), shop.owner) << "a failed attempt signs nobody out";
    } else {
      json e = app.ok("sign_in_employee", args);
      EXPECT_EQ(e["id"], s.who);
      EXPECT_EQ(app.state.session.current_id(), s.who);
    }
    LoginRow after = login_log(app);
    if (s.logged) {
      EXPECT_EQ(after.count, before.count + 1);
      EXPECT_EQ(after.last_outcome, s.logged);
    } else {
      EXPECT_EQ(after.count, before.count);
    }
    // The deleted employee has no row, so its columns are not read.
    if (s.who != shop.gone) {
      EXPECT_EQ(scalar(app, "SELECT failed_attempts FROM employees WHERE id = ?1", s.who),
                s.attempts);
      EXPECT_EQ(scalar(app, "SELECT locked FROM employees WHERE id = ?1", s.who), s.locked);
    }
  }
}

// The locked flag is forced to 1 on the owner directly; the sign-in still succeeds and then clears
// the column.
TEST(EmployeesSignIn, OwnerIgnoresLockFlagAndReplyHidesSecrets) {
  TestApp app;
  int64_t owner = create(app, "Olga", "owner", "pw");
  ASSERT_TRUE(app.db().with([&](corvane::Conn& c) {
    return c.exec("UPDATE employees SET locked = 1 WHERE id = ?1", owner);
  }));
  auto r = app.call("sign_in_employee", {{"id", owner}, {"password", "pw"}});
  ASSERT_TRUE(r.ok) << r.body;
  // The reply shows the flag as read before the sign-in cleared it.
  EXPECT_EQ(r.body,
            R"({"id":1,"name":"Olga","role":"owner","has_pin":true,"active":true,)"
            R"("permissions":{},"avatar":"","locked":true})");
  EXPECT_EQ(scalar(app, "SELECT locked FROM employees WHERE id = ?1", owner), 0);
  auto list = app.call("list_employees");
  // The list reply contains neither the stored hash text nor the failed_attempts field.
  EXPECT_EQ(list.body.find("argon2"), std::string::npos);
  EXPECT_EQ(list.body.find("failed_attempts"), std::string::npos);
}

// Signing in copies the employee's role and permissions into the session: pos set to false makes
// require_area refuse, and a cashier is not an owner.
TEST(EmployeesSignIn, SessionTakesRoleAndPermissions) {
  TestApp app;
  int64_t owner = create(app, "Olga", "owner");
  app.sign_in_as(owner, "owner");
  int64_t cashier = create(app, "Cas", "cashier");
  app.ok("set_employee_permissions", {{"id", cashier}, {"permissions", {{"pos", false}}}});
  app.ok("sign_in_employee", {{"id", cashier}});
  EXPECT_EQ(app.state.session.require_area("pos").error().text(),
            "You don't have access to pos.");
  EXPECT_FALSE(app.state.session.is_owner());
}

// 250 failed events are written directly, and the app has no session yet, so listing is refused.
// After one success: a null limit returns the newest 200, while 500 and -1 each return all 251.
TEST(EmployeesSignIn, LoginEventsNewestFirstWithLimit) {
  TestApp app;
  int64_t owner = create(app, "Olga", "owner");
  ASSERT_TRUE(app.db().with([&](corvane::Conn& c) -> corvane::Status {
    for (int i = 0; i < 250; ++i) TRY(employees::log_login(c, owner, "Olga", "owner", "failed"));
    return {};
  }));
  EXPECT_EQ(app.err("list_login_events", {{"limit", nullptr}}), kOwnerOnly);
  app.ok("sign_in_employee", {{"id", owner}});
  json page = app.ok("list_login_events", {{"limit", nullptr}});
  ASSERT_EQ(page.size(), 200u);
  EXPECT_EQ(page[0]["outcome"], "success") << "newest first";
  EXPECT_EQ(page[0]["employee_id"], owner);
  EXPECT_EQ(page[0]["employee_name"], "Olga");
  EXPECT_EQ(page[0]["role"], "owner");
  EXPECT_GT(page[0]["id"], page[1]["id"]);
  EXPECT_EQ(app.ok("list_login_events", {{"limit", 500}}).size(), 251u);
  EXPECT_EQ(app.ok("list_login_events", {{"limit", -1}}).size(), 251u);
}

// Each hash uses argon2id with m=19456, t=2, p=1 and a fresh salt, so two hashes of one password
// differ but both verify. A trailing space in the password fails.
TEST(EmployeesPassword, HashFormatSaltAndVerification) {
  Secret pw("correct horse");
  auto a = employees::hash_password(pw);
  auto b = employees::hash_password(pw);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->view().starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << "format";
  EXPECT_NE(a->view(), b->view()) << "random salt";
  EXPECT_TRUE(employees::verify_password(*a, pw));
  EXPECT_TRUE(employees::verify_password(*b, pw));
  EXPECT_FALSE(employees::verify_password(*a, Secret("correct horse ")));

  // Stored strings with other parameters or another variant verify with their own settings.
  const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  char enc[256];
  // An argon2i string with t=1, m=64, p=1, a 16-byte salt and a 32-byte hash still verifies,
  // because its parameters are read from the string itself. Malformed or non-argon2 strings return
  // false.
  ASSERT_EQ(argon2i_hash_encoded(1, 64, 1, "pw", 2, salt, 16, 32, enc, sizeof enc), ARGON2_OK);
  EXPECT_TRUE(employees::verify_password(Secret(enc), Secret("pw")));
  for (const char* bad : {"", "plain text", "$argon2id$v=19$m=19456,t=2,p=1$bad$bad",
                          "$scrypt$ln=4,r=8,p=1$abc$def"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(employees::verify_password(Secret(bad), Secret("")));
  }
}

// An empty password at creation sets has_pin to false. Five wrong attempts then lock the
// technician.
TEST(EmployeesPassword, EmptyAndMissingPasswords) {
  TestApp app;
  int64_t owner = create(app, "Olga", "owner", "");
  EXPECT_FALSE(app.ok("list_employees")[0]["has_pin"]) << "an empty password stores none";
  app.sign_in_as(owner, "owner");
  int64_t tech = create(app, "Tess", "technician", "pw");
  EXPECT_TRUE(app.ok("list_employees")[1]["has_pin"]);
  for (int i = 0; i < 5; ++i) app.call("sign_in_employee", {{"id", tech}, {"password", "x"}});
  EXPECT_EQ(scalar(app, "SELECT locked FROM employees WHERE id = ?1", tech), 1);

  // A new password, even the empty one, lifts the lockout.
  app.sign_in_as(owner, "owner");
  // The password key is required, so its absence is refused before anything changes.
  EXPECT_EQ(app.err("set_employee_password", {{"id", tech}}),
            "command set_employee_password missing required key password");
  app.ok("set_employee_password", {{"id", tech}, {"password", ""}});
  // Setting a new password clears both locked and failed_attempts. Unlike at creation, an empty
  // password here makes has_pin true, and a sign-in with no password then succeeds.
  EXPECT_EQ(scalar(app, "SELECT locked + failed_attempts FROM employees WHERE id = ?1", tech), 0);
  EXPECT_TRUE(app.ok("list_employees")[1]["has_pin"]);
  EXPECT_EQ(app.ok("sign_in_employee", {{"id", tech}})["id"], tech);

  // A password of the wrong type is refused without repeating it.
  EXPECT_EQ(app.err("sign_in_employee", {{"id", tech}, {"password", 271828}}),
            "invalid args `password` for command `sign_in_employee`: invalid type: number, "
            "expected a string");
}

}  // namespace
