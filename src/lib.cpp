/*
 * Builds the command table once from the command groups and runs start-up: resolve the data
 * directory, restrict it to the owner, open the database, then start the maintenance and
 * notification threads. Requests enter through dispatch_text, which reads the argument text with
 * the depth cap, or through dispatch, which looks up the name and turns the command's result into
 * a Reply holding JSON text or error text. An unknown name yields none, and the caller answers
 * with not_found.
 */
#include "lib.hpp"

#include <cstdlib>
#include <iostream>
#include <unordered_map>

#include "commands.hpp"
#include "maintenance.hpp"
#include "notify.hpp"

namespace corvane {
namespace {

uint64_t elapsed_ms(std::chrono::steady_clock::duration d) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

const std::unordered_map<std::string_view, Command>& table() {
  // A function-local static runs this lambda once, on first use. The map lives on the heap and is
  // never destroyed.
  static const auto* t = [] {
    auto* m = new std::unordered_map<std::string_view, Command>();
    for (auto* group : {&core_commands, &staff_commands, &customer_commands, &ticket_commands,
                        &inventory_commands,
                        &sale_commands,
                        &scheduling_commands,
                        &payment_commands,
                        &notify_commands,
                        &reporting_commands}) {
      // emplace keeps the first command registered under a name; a later group's command with the
      // same name is not added.
      for (auto& c : group()) m->emplace(c.name, std::move(c));
    }
    return m;
  }();
  return *t;
}

}  // namespace

Result<std::filesystem::path> resolve_app_dir() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME counts only when set, non-empty and absolute. "data" falls back to
  // $HOME/.local/share.
  if (xdg && *xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return fail("could not resolve the home directory");
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / kAppId;
}

Result<AppState*> setup(Host& host, StartInstant start) {
  TRY_ASSIGN(std::filesystem::path dir, host.app_dir());
  // The directory holds the database and its backups: only this user may look inside, also
  // when it was made by someone else or by an earlier version.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // replace sets the mode to exactly owner rwx, dropping any group and other bits. Errors are
  // ignored here; a failure shows when the database is opened.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);

  auto t0 = std::chrono::steady_clock::now();
  auto db = Db::open(dir / "corvane.db");
  if (!db) {
    std::cerr << "failed to open database: " << db.error().debug() << "\n";
    std::exit(1);
  }
  uint64_t db_open_ms = elapsed_ms(std::chrono::steady_clock::now() - t0);

  auto* state = new AppState();
  state->db = *db;
  state->host = &host;
  (void)notify::reconcile_stuck_sending(*state->db);
  maintenance::spawn(state->db);
  notify::spawn(*state);
  // Measured from the process's start instant, whereas db_open_ms covers only the open.
  uint64_t ready_ms = elapsed_ms(std::chrono::steady_clock::now() - start);
  std::cerr << "[startup] db_open=" << db_open_ms << "ms backend_ready=" << ready_ms << "ms\n";
  state->timings = StartupTimings{db_open_ms, ready_ms};
  return state;
}

std::string invalid_args(std::string_view cmd, std::string_view key, std::string_view why) {
  std::string out = "invalid args ";
  // An empty key is left out: ("x", "", "y") gives "invalid args for command `x`: y".
  if (!key.empty()) out += "`" + std::string(key) + "` ";
  return out + "for command `" + std::string(cmd) + "`: " + std::string(why);
}

std::string too_deep_args(std::string_view cmd, std::span<const std::string> members) {
  return invalid_args(cmd, members.empty() ? std::string_view() : members.front(),
                      codec::too_deep_text());
}

std::string not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

std::optional<Reply> dispatch(AppState& s, std::string_view name, const json& args) {
  const auto& t = table();
  auto it = t.find(name);
  if (it == t.end()) return std::nullopt;
  auto r = it->second.run(s, args);
  if (!r) return Reply{false, r.error().text()};
  // Compact output. Invalid UTF-8 in a string is replaced instead of making dump throw.
  return Reply{true, r->dump(-1, ' ', false, ojson::error_handler_t::replace)};
}

std::optional<Reply> dispatch_text(AppState& s, std::string_view name, std::string_view args) {
  codec::Parsed parsed = codec::parse_bounded(args);
  if (parsed.too_deep) return Reply{false, too_deep_args(name, parsed.members)};
  // Unparsable arguments become {}, so the command reports its own missing-field error.
  if (!parsed.ok) parsed.value = json::object();
  return dispatch(s, name, parsed.value);
}

std::vector<std::string> command_names() {
  std::vector<std::string> out;
  // Comes in the table's hash order, which is unspecified.
  for (const auto& [k, _] : table()) out.emplace_back(k);
  return out;
}

}  // namespace corvane
