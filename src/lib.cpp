#include "lib.hpp"

#include <cstdlib>
#include <iostream>
#include <unordered_map>

#include "commands.hpp"
#include "maintenance.hpp"

namespace corvane {
namespace {

uint64_t elapsed_ms(std::chrono::steady_clock::duration d) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

const std::unordered_map<std::string_view, Command>& table() {
  static const auto* t = [] {
    auto* m = new std::unordered_map<std::string_view, Command>();
    for (auto* group : {&core_commands, &staff_commands, &customer_commands, &ticket_commands,
                        &scheduling_commands, &reporting_commands}) {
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
  // The directory holds the database and its backups: only this user may look inside.
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
  }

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
  maintenance::spawn(state->db);
  uint64_t ready_ms = elapsed_ms(std::chrono::steady_clock::now() - start);
  std::cerr << "[startup] db_open=" << db_open_ms << "ms backend_ready=" << ready_ms << "ms\n";
  state->timings = StartupTimings{db_open_ms, ready_ms};
  return state;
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
  return Reply{true, r->dump(-1, ' ', false, ojson::error_handler_t::replace)};
}

std::optional<Reply> dispatch_text(AppState& s, std::string_view name, std::string_view args) {
  json parsed = json::parse(args, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) parsed = json::object();
  return dispatch(s, name, parsed);
}

std::vector<std::string> command_names() {
  std::vector<std::string> out;
  for (const auto& [k, _] : table()) out.emplace_back(k);
  return out;
}

}  // namespace corvane
