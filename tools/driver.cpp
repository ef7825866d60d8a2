// corvane-driver: the back end without a window. Runs the same setup step as the program,
// then answers one JSON request per line on standard input:
//   {"cmd": "<name>", "args": {...}}  ->  {"ok": <reply>} or {"err": "<error text>"}
#include <unistd.h>

#include <iostream>
#include <span>
#include <string>

#include "lib.hpp"

namespace {
class DriverHost : public corvane::Host {
 public:
  corvane::Result<std::filesystem::path> app_dir() override { return corvane::resolve_app_dir(); }
};
}  // namespace

int main() {
  auto start = std::chrono::steady_clock::now();
  std::ios::sync_with_stdio(false);
  DriverHost host;
  auto state = corvane::setup(host, start);
  if (!state) {
    std::cerr << state.error().text() << "\n";
    return 1;
  }
  auto error_line = [](const std::string& text) {
    return corvane::json{{"err", text}}.dump(-1, ' ', false,
                                             corvane::json::error_handler_t::replace);
  };
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    corvane::codec::Parsed parsed = corvane::codec::parse_bounded(line);
    const corvane::json& req = parsed.value;
    bool named = (parsed.ok || parsed.too_deep) && req.is_object() && req.contains("cmd") &&
                 req["cmd"].is_string();
    std::string out;
    if (!named || (parsed.too_deep && parsed.members.front() != "args")) {
      out = error_line("bad request line");
    } else if (parsed.too_deep) {
      // The arguments start one level down, under "args".
      std::span<const std::string> in_args(parsed.members);
      out = error_line(corvane::too_deep_args(req["cmd"].get<std::string>(), in_args.subspan(1)));
    } else {
      std::string name = req["cmd"];
      corvane::json args = req.value("args", corvane::json::object());
      auto reply = corvane::dispatch(**state, name, args);
      if (!reply)
        out = error_line(corvane::not_found(name));
      else if (reply->ok)
        out = "{\"ok\":" + reply->body + "}";
      else
        out = error_line(reply->body);
    }
    std::cout << out << "\n" << std::flush;
  }
  // Like closing the window: the process just ends. Running the exit handlers would tear
  // down the crypto library under a maintenance pass that may still be running.
  std::cout.flush();
  _exit(0);
}
