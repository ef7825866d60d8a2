#pragma once
// Staff records, their passwords, sign-in with lockout, and the login log.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"
#include "secret.hpp"

namespace corvane {

// The staff record as the page sees it; the password hash and the failure counter stay here.
struct Employee {
  int64_t id = 0;
  std::string name;
  std::string role;
  bool has_pin = false;
  bool active = true;
  json permissions = json::object();
  std::string avatar;
  bool locked = false;
};
void to_json(ojson& j, const Employee& e);

struct NewEmployee {
  std::string name;
  std::string role;
  std::optional<Secret> password;  // absent, null or "" means no password
};
void decode_into(const json& j, NewEmployee& e);

struct LoginEvent {
  int64_t id = 0;
  std::optional<int64_t> employee_id;
  std::string employee_name;
  std::optional<std::string> role;
  std::string outcome;
  std::string at;
};
void to_json(ojson& j, const LoginEvent& e);

namespace employees {

inline constexpr const char* kLockedOut =
    "Your account is locked after too many failed sign-in attempts. Please ask the Owner to "
    "unlock it.";
inline constexpr int64_t kLockoutLimit = 5;

// The stored permissions text; text that is not JSON reads as an empty object.
json parse_permissions(const std::string& text);

// Employees that are not deleted, disabled ones included.
Result<int64_t> count(Conn& c);
Result<std::vector<Employee>> list(Conn& c);
// `pin_hash` is the PHC string made by hash_password before the lock was taken, or none.
Result<int64_t> create(Conn& c, const NewEmployee& in, const std::optional<Secret>& pin_hash);
Status update(Conn& c, int64_t id, const std::string& name, const std::string& role);
Status set_active(Conn& c, int64_t id, bool active);
Status set_avatar(Conn& c, int64_t id, const std::string& avatar);
Status set_password(Conn& c, int64_t id, const Secret& pin_hash);
Status set_permissions(Conn& c, int64_t id, const json& permissions);
Status remove(Conn& c, int64_t id);  // `delete` is a keyword: the soft delete
Status unlock(Conn& c, int64_t id);
// True when `id` is the only live owner (disabled owners count); no such live row is the
// no-rows database error.
Result<bool> is_last_owner(Conn& c, int64_t id);

// Argon2id (m=19456 KiB, t=2, p=1, 16-byte random salt) as a PHC string. Expensive: call it
// before taking the database lock.
Result<Secret> hash_password(const Secret& password);
// Checks a password against a stored PHC string with the parameters written in that string;
// a text that is not a valid PHC string never matches.
bool verify_password(const Secret& phc, const Secret& password);

// The sign-in check with its lockout counter and login-log entry; the caller sets the
// session once the database lock is released.
Result<Employee> sign_in(Conn& c, int64_t id, const std::optional<Secret>& password);
Status log_login(Conn& c, std::optional<int64_t> employee_id, const std::string& name,
                 const std::optional<std::string>& role, const std::string& outcome);
Result<std::vector<LoginEvent>> list_login_events(Conn& c, int64_t limit);

}  // namespace employees
}  // namespace corvane
