// The yardstick for the start-up benchmark: a bare GTK window with a WebKit view showing an
// empty page, set up like the real program (same renderer switch, same window size), that
// reports its first paint the way the real page does: after two animation frames the page
// tells the native side, which appends one line to "startup.log" in $XDG_DATA_HOME.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8"></head>
<body><script>
requestAnimationFrame(() => requestAnimationFrame(() => {
  window.webkit.messageHandlers.report.postMessage(String(Math.round(performance.now())));
}));
</script></body></html>)";

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(value);
  const char* home = std::getenv("XDG_DATA_HOME");
  std::string path = std::string(home ? home : "/tmp") + "/startup.log";
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "first_render=%sms\n", text);
    std::fclose(f);
  }
  g_free(text);
}

}  // namespace

int main() {
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
  gtk_init(nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "report");
  g_signal_connect(content, "script-message-received::report", G_CALLBACK(on_report), nullptr);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Blank");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
