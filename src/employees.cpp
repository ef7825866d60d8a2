/*
 * Stores staff records and protects the owner role. A role change, a disable or a delete is
 * refused when it would leave no live owner, where live means not soft-deleted and disabled owners
 * count. Deletion is soft. Permissions are kept as JSON text that reads back as an empty object
 * when it does not parse. Every function works on the caller's connection and opens no transaction
 * of its own.
 */
#include "employees.hpp"

namespace corvane {

void to_json(ojson& j, const Employee& e) {
  j = ojson{{"id", e.id},
            {"name", e.name},
            {"role", e.role},
            {"has_pin", e.has_pin},
            {"active", e.active},
            {"permissions", codec::encode(e.permissions)},
            {"avatar", e.avatar},
            {"locked", e.locked}};
}

void decode_into(const json& j, NewEmployee& e) {
  codec::Fields f(j, "struct NewEmployee");
  f.req("name", e.name);
  f.req("role", e.role);
  f.req("password", e.password);
}

namespace employees {

// codec::parse marks text it cannot read as discarded, and that case becomes an empty object.
json parse_permissions(const std::string& text) {
  json v = codec::parse(text);
  return v.is_discarded() ? json::object() : v;
}

namespace {

Result<int64_t> live_owner_count(Conn& c) {
  return c.query_one("SELECT COUNT(*) FROM employees WHERE role = 'owner' AND deleted_at IS NULL",
                     [](const Row& r) { return r.i64(0); });
}

Result<std::string> live_role(Conn& c, int64_t id) {
  return c.query_one("SELECT role FROM employees WHERE id = ?1 AND deleted_at IS NULL",
                     [](const Row& r) { return r.text(0); }, id);
}

}  // namespace

Result<int64_t> count(Conn& c) {
  return c.query_one("SELECT COUNT(*) FROM employees WHERE deleted_at IS NULL",
                     [](const Row& r) { return r.i64(0); });
}

Result<std::vector<Employee>> list(Conn& c) {
  // Sorts owners first, then managers, then technicians, then every other role, each group by
  // name.
  return c.query(
      "SELECT id, name, role, pin_hash IS NOT NULL, active, permissions, avatar, locked "
      "FROM employees WHERE deleted_at IS NULL "
      "ORDER BY CASE role WHEN 'owner' THEN 0 WHEN 'manager' THEN 1 "
      "WHEN 'technician' THEN 2 ELSE 3 END, name",
      [](const Row& r) {
        // Positional, so the column order must match the order of Employee's members.
        return Employee{r.i64(0),  r.text(1), r.text(2),
                        r.flag(3), r.flag(4), parse_permissions(r.text(5)),
                        r.text(6), r.flag(7)};
      });
}

Result<int64_t> create(Conn& c, const NewEmployee& in, const std::optional<Secret>& pin_hash) {
  std::optional<std::string_view> hash;
  // Without a hash, NULL is stored, and list then reports has_pin as false.
  if (pin_hash) hash = pin_hash->view();
  TRY(c.exec("INSERT INTO employees (name, role, pin_hash) VALUES (?1, ?2, ?3)", in.name,
             in.role, hash));
  return c.last_insert_id();
}

Result<bool> is_last_owner(Conn& c, int64_t id) {
  TRY_ASSIGN(std::string role, live_role(c, id));
  if (role != "owner") return false;
  TRY_ASSIGN(int64_t owners, live_owner_count(c));
  // Example: one live owner gives true, two give false.
  return owners < 2;
}

Status update(Conn& c, int64_t id, const std::string& name, const std::string& role) {
  // Keeping the role "owner" needs no check. The check also fails when no live row exists, so an
  // unknown id is refused.
  if (role != "owner") {
    TRY_ASSIGN(bool last, is_last_owner(c, id));
    if (last) return fail("You can't change the only owner's role \u2014 promote another owner first.");
  }
  TRY(c.exec("UPDATE employees SET name = ?2, role = ?3, updated_at = datetime('now') "
             "WHERE id = ?1",
             id, name, role));
  return {};
}

Status set_active(Conn& c, int64_t id, bool active) {
  if (!active) {
    TRY_ASSIGN(bool last, is_last_owner(c, id));
    if (last) return fail("You can't disable the only owner account.");
  }
  TRY(c.exec("UPDATE employees SET active = ?2, updated_at = datetime('now') WHERE id = ?1", id,
             active));
  return {};
}

Status set_avatar(Conn& c, int64_t id, const std::string& avatar) {
  TRY(c.exec("UPDATE employees SET avatar = ?2, updated_at = datetime('now') WHERE id = ?1", id,
             avatar));
  return {};
}

Status set_password(Conn& c, int64_t id, const Secret& pin_hash) {
  // A new password also lifts a lockout.
  TRY(c.exec("UPDATE employees SET pin_hash = ?2, failed_attempts = 0, locked = 0, "
             "updated_at = datetime('now') WHERE id = ?1",
             id, pin_hash.view()));
  return {};
}

Status set_permissions(Conn& c, int64_t id, const json& permissions) {
  std::string text;
  try {
    // dump throws on strings that are not valid UTF-8, and that failure is returned as a Json
    // error.
    text = permissions.dump();  // compact, keys in ascending byte order
  } catch (const json::exception& e) {
    return fail(AppError::json(e.what()));
  }
  TRY(c.exec("UPDATE employees SET permissions = ?2, updated_at = datetime('now') WHERE id = ?1",
             id, text));
  return {};
}

Status remove(Conn& c, int64_t id) {
  TRY_ASSIGN(std::string role, live_role(c, id));
  if (role == "owner") {
    TRY_ASSIGN(int64_t owners, live_owner_count(c));
    // Counts disabled owners too, so deleting an owner while another owner exists but is disabled
    // is allowed.
    if (owners <= 1) return fail("You can't delete the only owner account.");
  }
  // The row stays so that records referring to the employee keep their reference.
  TRY(c.exec("UPDATE employees SET deleted_at = datetime('now'), active = 0 WHERE id = ?1", id));
  return {};
}

// Also clears the counter, so the next wrong password starts again at one of kLockoutLimit.
Status unlock(Conn& c, int64_t id) {
  TRY(c.exec("UPDATE employees SET locked = 0, failed_attempts = 0, "
             "updated_at = datetime('now') WHERE id = ?1",
             id));
  return {};
}

}  // namespace employees
}  // namespace corvane
