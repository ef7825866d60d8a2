// corvane-driver: the back end without a window. Runs the same setup step as the program,
// then answers one JSON request per line on standard input:
//   {"cmd": "<name>", "args": {...}}  ->  {"ok": <reply>} or {"err": "<error text>"}
#include <unistd.h>

#include <iostream>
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
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    corvane::json req = corvane::json::parse(line, nullptr, false);
    std::string out;
    if (req.is_discarded() || !req.is_object() || !req.contains("cmd") ||
        !req["cmd"].is_string()) {
      out = corvane::json{{"err", "bad request line"}}.dump();
    } else {
      std::string name = req["cmd"];
      corvane::json args = req.value("args", corvane::json::object());
      auto reply = corvane::dispatch(**state, name, args);
      if (!reply)
        out = corvane::json{{"err", corvane::not_found(name)}}.dump();
      else if (reply->ok)
        out = "{\"ok\":" + reply->body + "}";
      else
        out = corvane::json{{"err", reply->body}}.dump(-1, ' ', false,
                                                      corvane::json::error_handler_t::replace);
    }
    std::cout << out << "\n" << std::flush;
  }
  // Like closing the window: the process just ends. Running the exit handlers would tear
  // down the crypto library under a maintenance pass that may still be running.
  std::cout.flush();
  _exit(0);
}
