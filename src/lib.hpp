#pragma once
// Start-up and the dispatcher: what the window shell and the headless driver share.
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app.hpp"

namespace corvane {

using StartInstant = std::chrono::steady_clock::time_point;

// The setup step: resolves the data directory, opens the database, registers the state,
// starts the background threads and prints the "[startup]" line. The state lives for the
// whole process (background threads hold on to it), so it is never freed.
Result<AppState*> setup(Host& host, StartInstant start);

struct Reply {
  bool ok;
  std::string body;  // ok: the reply's JSON text; not ok: the error text
};

// One request. Gives none when the name is not a command, so the caller answers
// "Command <name> not found".
std::optional<Reply> dispatch(AppState& s, std::string_view name, const json& args);
std::optional<Reply> dispatch_text(AppState& s, std::string_view name, std::string_view args);
std::string not_found(std::string_view name);
// The argument error for arguments nested too deeply to read (codec::parse_bounded's members,
// starting at the argument object). Such a text is refused as it is read, before the name is
// looked up, by every reader of calls.
std::string too_deep_args(std::string_view cmd, std::span<const std::string> members);

// The names of every registered command (tests compare them with the page's client).
std::vector<std::string> command_names();

}  // namespace corvane
