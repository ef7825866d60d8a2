#pragma once
// The thin window layer over GTK 3 and WebKit2GTK: one window with one web view showing the
// embedded page, the command channel, and a way back to the main thread. Everything that
// touches GTK or WebKit lives behind this header and the plugins.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "json.hpp"

typedef struct _GtkWindow GtkWindow;

namespace corvane::shell {

// The one answer to one call of the page. Answer on the main thread, exactly once; a reply
// dropped without an answer answers with an error, so no promise in the page stays pending.
class Reply {
 public:
  virtual ~Reply() = default;
  virtual void ok(std::string json_value) = 0;
  virtual void error(std::string text) = 0;
};
using ReplyPtr = std::shared_ptr<Reply>;

struct WindowOptions {
  std::string title = "Corvane";
  int width = 1200;
  int height = 800;
  int min_width = 960;
  int min_height = 640;
  std::string page = "index.html";
  bool automation = false;  // WebDriver drives the view (test builds only)
};

// Called on the main thread for every call of the page.
using CallHandler = std::function<void(const std::string& name, const json& args, ReplyPtr)>;

class Window {
 public:
  virtual ~Window() = default;
  // Creates the window and its view and starts loading the page; call once, after gtk_init.
  static std::unique_ptr<Window> create(const WindowOptions& options, CallHandler handler);
  // Shows the window (under automation: when the session asks for it) and runs the event loop
  // until the window closes.
  virtual void run() = 0;
  // Sends a message to a function the page passed as an argument (see bridge.hpp).
  virtual void emit(int64_t channel, const json& message) = 0;
  virtual GtkWindow* gtk_window() = 0;
};

// Runs `fn` on the main thread at the next turn of the event loop; callable from any thread.
void post_to_main(std::function<void()> fn);

}  // namespace corvane::shell
