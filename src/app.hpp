#pragma once
// Application state: registered once by the setup step and handed to every command.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "db.hpp"
#include "error.hpp"
#include "json.hpp"
#include "session.hpp"

namespace corvane {

struct StartupTimings {
  uint64_t db_open_ms = 0;
  uint64_t backend_ready_ms = 0;
};
void to_json(ojson& j, const StartupTimings& t);

// What the setup step and the commands need of whoever hosts the back end (the window shell
// or the headless driver).
class Host {
 public:
  virtual ~Host() = default;
  // The per-user application data directory.
  virtual Result<std::filesystem::path> app_dir() = 0;
};

// The per-user application data directory: $XDG_DATA_HOME (when absolute), else
// ~/.local/share, joined with the application identifier.
Result<std::filesystem::path> resolve_app_dir();
inline constexpr const char* kAppId = "com.corvane.desktop";

struct AppState {
  std::shared_ptr<Db> db;
  Session session;
  StartupTimings timings;
  Host* host = nullptr;

  Db& database() { return *db; }
};

}  // namespace corvane
