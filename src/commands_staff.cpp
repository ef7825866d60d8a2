// Staff records, sign-in and the login log, backups and restores.
#include <algorithm>
#include <ctime>

#include "audit.hpp"
#include "backup.hpp"
#include "commands.hpp"
#include "employees.hpp"

namespace corvane {
namespace commands {
namespace {

// Builds the audit detail text; for example, name "Ana" and role "tech" give "Ana (tech)".
std::string name_and_role(const std::string& name, const std::string& role) {
  return name + " (" + role + ")";
}

// Characters, not bytes: the texts come from JSON, so they are valid UTF-8.
size_t char_count(std::string_view s) {
  // Counts every byte except UTF-8 continuation bytes (top bits 10), so each code point counts
  // once: "né" is three bytes but 2 characters.
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

}  // namespace

// Runs employees::list through the database's with wrapper and makes no session check of its own.
Result<std::vector<Employee>> list_employees(AppState& s) {
  return s.database().with(employees::list);
}

Result<int64_t> create_employee(AppState& s, NewEmployee input) {
  // The permission check comes first, so a refused call does no password hashing.
  TRY(require_owner_or_first_run(s));
  std::optional<Secret> hash;
  // A missing or empty password leaves `hash` empty, and the employee is created without one.
  // Hashing is done here, before the database lock is taken.
  if (input.password && !input.password->empty()) {
    TRY_ASSIGN(hash, employees::hash_password(*input.password));
  }
  // The plain password is dropped from `input` before the lambda captures it, so employees::create
  // gets only the hash.
  input.password.reset();
  TRY_ASSIGN(int64_t id,
             s.database().with([&](Conn& c) { return employees::create(c, input, hash); }));
  // A failed insert returns at the TRY above, so the audit entry is written only for an employee
  // that was actually created.
  audit::record(s, "create_employee", "employee", id, name_and_role(input.name, input.role));
  return id;
}

Result<void> update_employee(AppState& s, int64_t id, std::string name, std::string role) {
  TRY(require_owner(s.session));
  TRY(s.database().with([&](Conn& c) { return employees::update(c, id, name, role); }));
  audit::record(s, "update_employee", "employee", id, name_and_role(name, role));
  return {};
}

Result<void> set_employee_active(AppState& s, int64_t id, bool active) {
  TRY(require_owner(s.session));
  TRY(s.database().with([&](Conn& c) { return employees::set_active(c, id, active); }));
  // The action name follows the flag, so true records "enable_employee" and false records
  // "disable_employee". The detail text is left empty.
  audit::record(s, active ? "enable_employee" : "disable_employee", "employee", id, "");
  return {};
}

Result<void> set_employee_avatar(AppState& s, int64_t id, std::string avatar) {
  TRY(require_owner(s.session));
  // Unlike the other owner edits in this file, avatar changes and unlocks write no audit entry.
  return s.database().with([&](Conn& c) { return employees::set_avatar(c, id, avatar); });
}

Result<void> set_employee_password(AppState& s, int64_t id, Secret password) {
  TRY(require_owner(s.session));
  TRY_ASSIGN(Secret hash, employees::hash_password(password));  // before the lock
  // The plain password is cleared as soon as its hash exists. If hashing fails, TRY has already
  // returned before this line.
  password.clear();
  TRY(s.database().with([&](Conn& c) { return employees::set_password(c, id, hash); }));
  audit::record(s, "reset_password", "employee", id, "");
  return {};
}

Result<void> set_employee_permissions(AppState& s, int64_t id, json permissions) {
  TRY(require_owner(s.session));
  TRY(s.database().with([&](Conn& c) { return employees::set_permissions(c, id, permissions); }));
  audit::record(s, "set_permissions", "employee", id, "");
  return {};
}

Result<void> delete_employee(AppState& s, int64_t id) {
  TRY(require_owner(s.session));
  TRY(s.database().with([&](Conn& c) { return employees::remove(c, id); }));
  audit::record(s, "delete_employee", "employee", id, "");
  return {};
}

Result<void> unlock_employee(AppState& s, int64_t id) {
  TRY(require_owner(s.session));
  return s.database().with([&](Conn& c) { return employees::unlock(c, id); });
}

Result<Employee> sign_in_employee(AppState& s, int64_t id, std::optional<Secret> password) {
  // The database call finishes and releases its lock before the session is changed below. A failed
  // sign-in returns here and leaves the current session as it was.
  TRY_ASSIGN(Employee e,
             s.database().with([&](Conn& c) { return employees::sign_in(c, id, password); }));
  // The session lock is never taken while the database lock is held.
  s.session.set(e.id, e.role, e.permissions);
  return e;
}

Result<std::vector<LoginEvent>> list_login_events(AppState& s, std::optional<int64_t> limit) {
  TRY(require_owner(s.session));
  // A missing limit becomes 200. A limit that is given is passed on unchecked.
  return s.database().with(
      [&](Conn& c) { return employees::list_login_events(c, limit.value_or(200)); });
}

Result<std::string> backup_database(AppState& s, Secret passphrase) {
  TRY(require_owner(s.session));
  // The length is counted in characters rather than bytes, so "abc12" (5) is refused and "ñandú1"
  // (6 characters, 8 bytes) passes.
  if (char_count(passphrase.view()) < 6)
    return fail("Choose a backup passphrase of at least 6 characters - you'll need it to restore.");
  TRY_ASSIGN(std::filesystem::path dir, app_dir(s));
  std::filesystem::path folder = dir / backup::kFolder;
  std::error_code ec;
  // Folders that already exist are not an error. Any other failure ends the command before a file
  // is written.
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  // Sets the backup folder's mode to owner read, write and execute only (0700), replacing the
  // previous bits.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  // The file name comes from backup::file_name, given the current time in seconds.
  std::filesystem::path dest = folder / backup::file_name(std::time(nullptr));
  TRY(backup::export_encrypted(s.database(), dest, passphrase));
  // Database-wide actions have no entity id. The detail is where the backup was written, and the
  // same path is returned to the caller.
  audit::record(s, "backup_database", "database", std::nullopt, dest.string());
  return dest.string();
}

Result<std::vector<BackupFile>> list_backups(AppState& s) {
  TRY(require_owner(s.session));
  TRY_ASSIGN(std::filesystem::path dir, app_dir(s));
  return backup::list(dir / backup::kFolder);
}

Result<void> restore_database(AppState& s, std::string path, Secret passphrase) {
  TRY(require_owner(s.session));
  TRY_ASSIGN(std::filesystem::path dir, app_dir(s));
  // This is the same key Db::open derives from the app secret and this machine's id.
  std::string key = db::db_key();
  Status st = backup::stage_restore(dir / "corvane.db", path, passphrase, key);
  // The key is wiped right after stage_restore, whatever the outcome, and only then is the status
  // checked. An error return therefore never skips the wipe.
  Secret::wipe(key);
  TRY(st);
  audit::record(s, "restore_database", "database", std::nullopt, path);
  return {};
}

}  // namespace commands

// Maps each command name to its handler and the argument names, in the order of the handler's
// parameters after AppState. list_employees and list_backups take no arguments.
std::vector<Command> staff_commands() {
  using namespace commands;
  return {
      command("list_employees", &list_employees),
      command("create_employee", &create_employee, "input"),
      command("update_employee", &update_employee, "id", "name", "role"),
      command("set_employee_active", &set_employee_active, "id", "active"),
      command("set_employee_permissions", &set_employee_permissions, "id", "permissions"),
      command("set_employee_password", &set_employee_password, "id", "password"),
      command("set_employee_avatar", &set_employee_avatar, "id", "avatar"),
      command("delete_employee", &delete_employee, "id"),
      command("unlock_employee", &unlock_employee, "id"),
      command("sign_in_employee", &sign_in_employee, "id", "password"),
      command("list_login_events", &list_login_events, "limit"),
      command("backup_database", &backup_database, "passphrase"),
      command("list_backups", &list_backups),
      command("restore_database", &restore_database, "path", "passphrase"),
  };
}

}  // namespace corvane
