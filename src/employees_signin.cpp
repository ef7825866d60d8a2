// Staff sign-in with the lockout counter, and the login log.
#include "employees.hpp"

namespace corvane {

void to_json(ojson& j, const LoginEvent& e) {
  j = ojson{{"id", e.id},
            {"employee_id", codec::encode(e.employee_id)},
            {"employee_name", e.employee_name},
            {"role", codec::encode(e.role)},
            {"outcome", e.outcome},
            {"at", e.at}};
}

namespace employees {
namespace {

// Carries the hash and the failure counter, which Employee does not expose, for the check in
// sign_in.
struct SignInRow {
  Employee employee;
  std::optional<Secret> pin_hash;
  int64_t failed_attempts = 0;
};

SignInRow read_row(const Row& r) {
  SignInRow s;
  s.employee.id = r.i64(0);
  s.employee.name = r.text(1);
  s.employee.role = r.text(2);
  // A NULL hash means the account has no password.
  if (auto h = r.opt_text(3)) s.pin_hash = Secret::take(*h);
  s.employee.has_pin = s.pin_hash.has_value();
  s.employee.active = r.flag(4);
  s.employee.permissions = parse_permissions(r.text(5));
  s.employee.avatar = r.text(6);
  s.employee.locked = r.flag(7);
  s.failed_attempts = r.i64(8);
  return s;
}

}  // namespace

Status log_login(Conn& c, std::optional<int64_t> employee_id, const std::string& name,
                 const std::optional<std::string>& role, const std::string& outcome) {
  TRY(c.exec("INSERT INTO login_events (employee_id, employee_name, role, outcome) "
             "VALUES (?1, ?2, ?3, ?4)",
             employee_id, name, role, outcome));
  return {};
}

Result<Employee> sign_in(Conn& c, int64_t id, const std::optional<Secret>& password) {
  TRY_ASSIGN(SignInRow row,
             c.query_one("SELECT id, name, role, pin_hash, active, permissions, avatar, locked, "
                         "failed_attempts FROM employees WHERE id = ?1 AND deleted_at IS NULL",
                         read_row, id));
  Employee& e = row.employee;
  const bool owner = e.role == "owner";
  // Each logged outcome records the employee's name and role as read at this sign-in.
  auto record = [&](const char* outcome) { return log_login(c, e.id, e.name, e.role, outcome); };

  // A disabled account is refused before any log entry or counter change.
  if (!e.active) return fail("This account has been disabled. Ask the shop owner to re-enable it.");

  // Owners are never locked out, so that somebody can always unlock the others.
  if (e.locked && !owner) {
    TRY(record("locked_out"));
    return fail(kLockedOut);
  }

  // An account without a password accepts any input and resets the counter.
  if (!row.pin_hash) {
    TRY(c.exec("UPDATE employees SET failed_attempts = 0 WHERE id = ?1", id));
    TRY(record("success"));
    return std::move(e);
  }

  // A missing password is checked as the empty secret.
  static const Secret kEmpty;
  if (verify_password(*row.pin_hash, password ? *password : kEmpty)) {
    TRY(c.exec("UPDATE employees SET failed_attempts = 0, locked = 0 WHERE id = ?1", id));
    TRY(record("success"));
    return std::move(e);
  }

  // Example: four earlier failures make n 5, which locks a non-owner; an owner's counter keeps
  // rising without a lock.
  const int64_t n = row.failed_attempts + 1;
  const bool lock = !owner && n >= kLockoutLimit;
  TRY(c.exec("UPDATE employees SET failed_attempts = ?2, locked = ?3 WHERE id = ?1", id, n, lock));
  if (lock) {
    TRY(record("locked_out"));
    return fail(kLockedOut);
  }
  TRY(record("failed"));
  return fail("Incorrect password.");
}

// Newest first, at most `limit` rows.
Result<std::vector<LoginEvent>> list_login_events(Conn& c, int64_t limit) {
  return c.query(
      "SELECT id, employee_id, employee_name, role, outcome, at "
      "FROM login_events ORDER BY id DESC LIMIT ?1",
      [](const Row& r) {
        return LoginEvent{r.i64(0),      r.opt_i64(1), r.text(2),
                          r.opt_text(3), r.text(4),    r.text(5)};
      },
      limit);
}

}  // namespace employees
}  // namespace corvane
