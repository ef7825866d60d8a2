/*
 * Builds the app's one GTK window around one WebKit view and connects the page's command channel
 * to a C++ handler. The constructor prepares the shared web context, the corvane scheme, a script
 * message handler that can reply, and two start-of-document scripts. It then creates the view and
 * the window and starts loading the app page. Each page message becomes a ScriptReply and, once
 * its origin and format pass, a call to the handler; emit pushes messages back into the page.
 * Closing the view destroys the window, and the destroy handler clears both pointers and ends
 * gtk_main, so later emits and messages see a null view.
 */
#include "window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <vector>

#include "assets.hpp"
#include "bridge.hpp"
#include "build_config.hpp"
#include "lib.hpp"
#include "links.hpp"
#include "opener.hpp"
#include "scheme.hpp"

namespace corvane::shell {
namespace {

// Answers one script message. Holds the reply and the script context it came from until it is
// answered, so a plugin may answer later (an update download).
class ScriptReply final : public Reply {
 public:
  // Takes its own reference on both the reply and the context, so it can outlive the signal that
  // created it and still build a JavaScript string in the right context.
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  // A reply still held here was never answered, so the page gets an error instead of a promise
  // that never settles; the context is released only after that last send has used it.
  ~ScriptReply() override {
    if (reply_) error("The command gave no answer.");
    g_object_unref(context_);
  }
  void ok(std::string json_value) override { send(ok_answer(json_value)); }
  void error(std::string text) override { send(error_answer(text)); }

 private:
  // Answers at most once: the first send returns the value and drops the reply reference, and any
  // later ok or error sees a null reply and does nothing.
  void send(const std::string& answer) {
    if (!reply_) return;
    JSCValue* value = jsc_value_new_string(context_, answer.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply_);
    reply_ = nullptr;
  }
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// Decodes each embedded icon with a pixbuf loader; an icon whose bytes fail to write or close is
// skipped, so the list may be shorter than the asset list, or empty.
void set_icons(GtkWindow* window) {
  GList* list = nullptr;
  for (const Asset& icon : app_icons()) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, icon.data, icon.size, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
        list = g_list_append(list, g_object_ref(pixbuf));
    }
    g_object_unref(loader);
  }
  // The same list becomes this window's icons and the default for any later window; the list's own
  // references are dropped after both calls.
  gtk_window_set_icon_list(window, list);
  gtk_window_set_default_icon_list(list);
  g_list_free_full(list, g_object_unref);
}

class GtkShellWindow final : public Window {
 public:
  GtkShellWindow(const WindowOptions& options, CallHandler handler)
      : options_(options), handler_(std::move(handler)) {
    WebKitWebContext* context = webkit_web_context_get_default();
#ifdef CORVANE_AUTOMATION
    if (options_.automation) {
      // Must be allowed before any view exists.
      webkit_web_context_set_automation_allowed(context, TRUE);
      g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
    }
#else
    // Release builds cannot be driven: the option is never set.
    options_.automation = false;
#endif
    register_app_scheme(context);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The handler is registered in kChannelWorld, and each message it receives carries a reply
    // object that the page awaits.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannelName,
                                                                           kChannelWorld);
    g_signal_connect(content, "script-message-with-reply-received::corvane", G_CALLBACK(on_message),
                     this);
    const char* allow[] = {"corvane://app/*", nullptr};
    WebKitUserScript* scripts[] = {
        webkit_user_script_new(std::string(bridge_script()).c_str(),
                               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr),
        webkit_user_script_new_for_world(std::string(channel_script()).c_str(),
                                         WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                         kChannelWorld, allow, nullptr)};
    for (WebKitUserScript* script : scripts) {
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    // The content manager and the automation flag are construct-time properties, so the view is
    // built with g_object_new and all of them at once.
    view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
        settings, "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
    // The view now holds the content manager and settings, so the constructor's own references are
    // released.
    g_object_unref(content);
    g_object_unref(settings);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "print", G_CALLBACK(on_print), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    // No window pointer is passed, because the handler only returns TRUE.
    g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), nullptr);

    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, options_.title.c_str());
    gtk_window_set_default_size(window_, options_.width, options_.height);
    // Only the minimum size is applied; the other GdkGeometry fields stay zero and are ignored
    // because only GDK_HINT_MIN_SIZE is set.
    GdkGeometry hints{};
    hints.min_width = options_.min_width;
    hints.min_height = options_.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(window_, TRUE);
    set_icons(window_);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

    // With page "index.html" the view loads kAppOrigin followed by "/index.html".
    std::string start = std::string(kAppOrigin) + "/" + options_.page;
    webkit_web_view_load_uri(view_, start.c_str());
  }

  void run() override {
    // Under automation the window stays hidden until the WebDriver session asks for a view;
    // on_create_web_view shows it then.
    if (!options_.automation) show();
    gtk_main();
  }

  // Does nothing once the window is destroyed. The page function kDeliverBody receives the channel
  // id as a 64-bit integer and the message as JSON text. Invalid UTF-8 is replaced during dump
  // instead of throwing, and no callback is passed, so the function's result is never read.
  void emit(int64_t channel, const json& message) override {
    if (!view_) return;
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert(&args, "id", "x", static_cast<gint64>(channel));
    std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
    g_variant_dict_insert(&args, "message", "s", text.c_str());
    webkit_web_view_call_async_javascript_function(view_, kDeliverBody, -1,
                                                   g_variant_dict_end(&args), nullptr, nullptr,
                                                   nullptr, nullptr, nullptr);
  }

  GtkWindow* gtk_window() override { return window_; }

 private:
  void show() {
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  }

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // The reply object exists before any check, so every early return below still answers the page
    // through it.
    auto answer = std::make_shared<ScriptReply>(reply, jsc_value_get_context(value));
    // Only the app's own page may call the back end.
    const char* page = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
    // The check uses the address the view is showing, not anything carried in the message.
    if (!page || !is_app_uri(page)) {
      answer->error("Calls are only accepted from the app's own page.");
      return TRUE;
    }
    std::optional<Call> call;
    // Only string messages are parsed; any other value leaves call empty and gets the
    // malformed-call answer.
    if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      call = parse_call(text);
      g_free(text);
    }
    if (!call) {
      answer->error("Malformed call.");
      return TRUE;
    }
    // A call that parsed but was refused carries its reason, which goes back to the page as the
    // error text.
    if (!call->refusal.empty()) {
      answer->error(call->refusal);
      return TRUE;
    }
    // The handler gets the shared reply and may keep it to answer later; returning TRUE tells
    // WebKit the message is handled and the answer will come through the ScriptReply.
    self->handler_(call->name, call->args, answer);
    return TRUE;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer) {
    // Responses are left to WebKit's default handling; only navigation and new-window requests are
    // classified.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request with no address is classified as an empty string.
    switch (classify_navigation(uri ? uri : "")) {
      case Navigation::App:
        // The app has one window: a page that asks for another stays where it is.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
          webkit_policy_decision_use(decision);
          return TRUE;
        }
        // A new-window request for an app page falls through to be ignored.
        break;
      case Navigation::External:
        (void)open_with_desktop(uri);
        break;
      case Navigation::Download:
        // WebKit saves it under its suggested name in the user's download folder.
        webkit_policy_decision_download(decision);
        return TRUE;
      case Navigation::Refused:
        break;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // The web view's own menu would offer Back, Reload (which signs the employee out) and opening
  // or downloading links outside the app: the page is the whole interface, so none is offered.
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer) {
    return TRUE;
  }

  static gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    webkit_print_operation_run_dialog(operation, self->window_);
    return TRUE;
  }

#ifdef CORVANE_AUTOMATION
  // Gives the WebDriver session the app's name and its version split into three numbers. A version
  // with fewer parts leaves the rest at zero, so "2.4" is reported as 2.4.0.
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Corvane");
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(std::string(build::app_version()).c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
  }

  // The session is handed the one existing view after the window is shown, never a new view; once
  // the window is gone it gets null.
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    if (!self->view_) return nullptr;
    self->show();
    return self->view_;
  }
#endif

  // The page (or WebDriver, when it ends its session) asked to close the view.
  static void on_view_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // Destroying the window runs on_destroy, which ends the event loop.
    if (self->window_) gtk_widget_destroy(GTK_WIDGET(self->window_));
  }

  // Clears both pointers before quitting, so emit and on_message treat the window as closed.
  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    self->window_ = nullptr;
    self->view_ = nullptr;
    gtk_main_quit();
  }

  WindowOptions options_;
  CallHandler handler_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace

std::unique_ptr<Window> Window::create(const WindowOptions& options, CallHandler handler) {
  return std::make_unique<GtkShellWindow>(options, std::move(handler));
}

// Moves fn to the heap and schedules it as an idle source at default priority. The destroy notify
// frees it after it runs, or if the source is removed without running.
void post_to_main(std::function<void()> fn) {
  auto* heap = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        // Removing the source after its first run means each posted function runs once.
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

}  // namespace corvane::shell
