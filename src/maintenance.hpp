#pragma once
// Weekly upkeep in the background: checkpoint, planner statistics, VACUUM.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "db.hpp"

namespace corvane::maintenance {

using Clock = std::chrono::system_clock;
using Instant = Clock::time_point;

inline constexpr const char* kLastRunKey = "maintenance.last_optimize";

// Starts the detached thread: one pass at once, then one every 1800 s.
void spawn(std::shared_ptr<Db> db);

// Runs a pass when none has run since the latest Sunday 03:00 local time.
Result<bool> maybe_optimize(Db& db);
Result<bool> maybe_optimize_at(Db& db, Instant now);

// The latest Sunday 03:00 local time not after `now` (see the .cpp for the DST rules).
Instant week_boundary(Instant now);

std::optional<Instant> last_run(Db& db);
Status optimize(Db& db);
Status set_last_run(Db& db, Instant when);

// RFC 3339 with the local UTC offset ("2026-03-08T03:12:45.250+01:00").
std::string format_rfc3339_local(Instant t);
std::optional<Instant> parse_rfc3339(std::string_view text);

}  // namespace corvane::maintenance
