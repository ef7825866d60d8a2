#include "run.hpp"

#include <unistd.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "build_config.hpp"
#include "colour_scheme.hpp"
#include "lib.hpp"
#include "notify.hpp"
#include "opener.hpp"
#include "payments.hpp"
#include "plugins.hpp"
#include "process.hpp"
#include "updater.hpp"
#include "window.hpp"

namespace corvane::shell {
namespace {

class ShellHost final : public Host {
 public:
  Result<std::filesystem::path> app_dir() override { return resolve_app_dir(); }
};

// A release build reads no command-line option at all; a test build also knows the one
// argument that lets WebDriver drive the window.
bool automation_requested(int argc, char** argv) {
#ifdef CORVANE_AUTOMATION
  return argc == 2 && std::strcmp(argv[1], "--automation") == 0;
#else
  (void)argc;
  (void)argv;
  return false;
#endif
}

// Test builds only: the end-to-end tests run their own mail server, SMS and card-payment
// stand-ins and CA.
void configure_message_peers(bool automation) {
#ifdef CORVANE_AUTOMATION
  if (!automation) return;
  notify::Peers p = notify::peers();
  if (const char* e = std::getenv("CORVANE_TEST_SMS_BASE")) p.sms_base = e;
  if (const char* e = std::getenv("CORVANE_TEST_CA_FILE")) p.ca_file = e;
  notify::set_peers(std::move(p));
  payments::Service svc = payments::service();
  if (const char* e = std::getenv("CORVANE_TEST_PAYMENT_BASE")) svc.api_base = e;
  if (const char* e = std::getenv("CORVANE_TEST_CA_FILE")) svc.ca_file = e;
  payments::set_service(std::move(svc));
#else
  (void)automation;
#endif
}

void register_app(Plugins& plugins) {
  plugins.add_sync("plugin:app|version",
                   [](const json&) -> Result<ojson> { return ojson(build::app_version()); });
}

}  // namespace

int run(int argc, char** argv) {
  // The DMA-BUF renderer fails on many X servers and drivers; it must be off before WebKit
  // starts its first process.
  if (::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1) != 0) {
    std::perror("failed to set WEBKIT_DISABLE_DMABUF_RENDERER");
    std::exit(1);
  }
  const StartInstant start = std::chrono::steady_clock::now();
  const ProcessInfo process = current_process(argc, argv);
  const bool automation = automation_requested(argc, argv);

  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "failed to start: cannot open the display\n";
    return 1;
  }

  follow_desktop_colour_scheme();

  Plugins plugins;
  register_opener(plugins);
  register_process(plugins, process);
  register_updater(plugins, updater_config(process.exe, automation));
  register_app(plugins);
  configure_message_peers(automation);

  AppState* state = nullptr;
  auto on_call = [&](const std::string& name, const json& args, ReplyPtr reply) {
    if (name.starts_with("plugin:")) {
      if (!plugins.route(name, args, reply)) reply->error(not_found(name));
      return;
    }
    auto r = dispatch(*state, name, args);
    if (!r)
      reply->error(not_found(name));
    else if (r->ok)
      reply->ok(std::move(r->body));
    else
      reply->error(std::move(r->body));
  };

  WindowOptions options;
  options.automation = automation;
  auto window = Window::create(options, on_call);
  plugins.set_emitter(
      [w = window.get()](int64_t channel, const json& message) { w->emit(channel, message); });

  // No call is answered before this returns: calls arrive only through the event loop, which
  // starts below.
  ShellHost host;
  auto ready = setup(host, start);
  if (!ready) {
    std::cerr << "failed to start: " << ready.error().text() << "\n";
    return 1;
  }
  state = *ready;

  window->run();
  // Closing the window ends the process with no clean-up step: the exit handlers would tear
  // down the crypto library under a maintenance pass that may still be running, and the
  // database needs nothing, its write-ahead log is replayed at the next open.
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace corvane::shell
