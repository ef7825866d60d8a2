// The commands of the application core.
#include "commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <iostream>

#include "audit.hpp"
#include "build_config.hpp"
#include "employees.hpp"
#include "print_native.hpp"
#include "settings.hpp"

namespace corvane {

void to_json(ojson& j, const StartupTimings& t) {
  j = ojson{{"db_open_ms", t.db_open_ms}, {"backend_ready_ms", t.backend_ready_ms}};
}

// What the page reads at start: the shop settings, how many employees the count reports, and the
// build's version text.
struct Bootstrap {
  ShopSettings settings;
  int64_t employee_count = 0;
  std::string app_version;
};
void to_json(ojson& j, const Bootstrap& b) {
  j = ojson{{"settings", b.settings},
            {"employee_count", b.employee_count},
            {"app_version", b.app_version}};
}

Status require_owner_or_first_run(AppState& s) {
  if (s.session.is_owner()) return {};
  // A failed count fails the check instead of letting the caller through.
  TRY_ASSIGN(int64_t n, s.database().with(employees::count));
  // No employees yet means first run, so anybody passes; after that only a signed-in owner does.
  if (n == 0) return {};
  return fail(kOwnerRequired);
}

namespace commands {

Result<std::filesystem::path> app_dir(AppState& s) { return s.host->app_dir(); }

Result<Bootstrap> app_bootstrap(AppState& s) {
  Bootstrap b;
  b.settings = settings::load(s.database());
  TRY_ASSIGN(b.employee_count, s.database().with(employees::count));
  b.app_version = std::string(build::app_version());
  return b;
}

Result<StartupTimings> startup_timings(AppState& s) { return s.timings; }

// Writes one line such as "<local time> db_open=12ms backend_ready=40ms first_render=310ms" to
// standard error and appends it to startup.log in the app folder.
Result<void> record_first_render(AppState& s, uint64_t first_render_ms) {
  std::time_t now = std::time(nullptr);
  std::tm lt{};
  localtime_r(&now, &lt);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &lt);
  std::string line = std::string(when) + " db_open=" + std::to_string(s.timings.db_open_ms) +
                     "ms backend_ready=" + std::to_string(s.timings.backend_ready_ms) +
                     "ms first_render=" + std::to_string(first_render_ms) + "ms";
  std::cerr << "[startup] " << line << "\n";
  // Not finding the app folder fails the command, unlike failing to open the log below.
  TRY_ASSIGN(auto dir, app_dir(s));
  // O_APPEND adds each start's line after the earlier ones, mode 0600 makes a new file readable by
  // its owner only, and O_CLOEXEC keeps the descriptor from child processes.
  int fd = ::open((dir / "startup.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return {};  // the log is a convenience; never fail the page over it
  line += '\n';
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
  return {};
}

// Always answers with an error carrying the text that print_native::native_print returns.
Result<void> native_print(AppState&) { return fail(print_native::native_print()); }

Result<ShopSettings> get_settings(AppState& s) { return settings::load(s.database()); }

Result<void> save_settings(AppState& s, ShopSettings in) {
  TRY(require_owner_or_first_run(s));
  TRY(settings::save(s.database(), in));
  // Written only after the save succeeded; the entry is best effort and never undoes the save.
  audit::record(s, "update_settings", "settings", std::nullopt, "");
  return {};
}

Result<void> sign_out(AppState& s) {
  s.session.clear();
  return {};
}

Result<std::vector<AuditEntry>> list_audit(AppState& s, std::optional<int64_t> limit) {
  TRY(require_owner(s.session));
  // With no limit sent, the newest 300 entries come back.
  return audit::list(s.database(), limit.value_or(300));
}

}  // namespace commands

// Each entry names a command and lists its argument keys in parameter order; list_audit's limit is
// optional, so a missing "limit" key decodes to none.
std::vector<Command> core_commands() {
  using namespace commands;
  return {
      command("app_bootstrap", &app_bootstrap),
      command("startup_timings", &startup_timings),
      command("record_first_render", &record_first_render, "firstRenderMs"),
      command("native_print", &native_print),
      command("get_settings", &get_settings),
      command("save_settings", &save_settings, "settings"),
      command("sign_out", &sign_out),
      command("list_audit", &list_audit, "limit"),
  };
}

}  // namespace corvane
