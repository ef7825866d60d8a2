/*
 * Registers two synchronous plugin commands that hand addresses and files to the desktop. open_url
 * reads a required url string, checks the type of `with`, and passes the url to open_with_desktop.
 * That function refuses anything is_external_uri rejects before launching the default handler
 * through GIO. reveal_item accepts either a non-empty paths list or a single path.
 * reveal_in_file_manager turns each absolute, existing path into a file URI, asks the session bus
 * file manager to show them, and otherwise opens the folder of the first path.
 */
#include "opener.hpp"

#include <gio/gio.h>

#include <filesystem>

#include "links.hpp"

namespace corvane::shell {
namespace {

constexpr const char* kOpenUrl = "plugin:opener|open_url";
constexpr const char* kReveal = "plugin:opener|reveal_item_in_dir";

Status launch_default(const std::string& uri) {
  GError* err = nullptr;
  // GIO may leave err null even on failure, so the message falls back to a fixed text, and the
  // GError is freed after its message is copied.
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err)) return {};
  std::string text = err ? err->message : "unknown error";
  if (err) g_error_free(err);
  return fail("Couldn't open " + uri + ": " + text);
}

// org.freedesktop.FileManager1.ShowItems, which file managers offer to select the items.
bool show_items(const std::vector<std::string>& uris) {
  // Every failure on the D-Bus path returns false so the caller can fall back to opening the
  // folder; the method call waits at most 3000 ms.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  for (const auto& u : uris) g_variant_builder_add(&items, "s", u.c_str());
  // The empty string fills the method's second, string parameter, and g_variant_new consumes the
  // builder's contents.
  GVariant* result = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
  // The connection reference is dropped before the result is checked, so both outcomes release it.
  g_object_unref(bus);
  if (!result) return false;
  g_variant_unref(result);
  return true;
}

// The result is empty when GLib cannot convert the path, for example a relative one.
std::string file_uri(const std::filesystem::path& p) {
  char* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

Result<ojson> open_url(const json& args) {
  // string_arg fails when url is absent, null or not a string.
  TRY_ASSIGN(std::string url, string_arg(args, kOpenUrl, "url"));
  // `with` (a program to open it with) is not honoured: only the desktop's default handler
  // is ever started.
  TRY(optional_string_arg(args, kOpenUrl, "with"));
  TRY(open_with_desktop(url));
  return ojson(nullptr);
}

Result<ojson> reveal_item(const json& args) {
  std::vector<std::string> paths;
  // A missing or null paths key falls through to the single path argument; a present paths must be
  // a non-empty array of strings.
  if (args.is_object() && args.contains("paths") && !args["paths"].is_null()) {
    const json& list = args["paths"];
    if (!list.is_array() || list.empty())
      return fail(std::string("invalid args `paths` for command `") + kReveal +
                  "`: expected a list of paths");
    for (const auto& p : list) {
      if (!p.is_string())
        return fail(std::string("invalid args `paths` for command `") + kReveal +
                    "`: expected a list of paths");
      paths.push_back(p.get<std::string>());
    }
  } else {
    TRY_ASSIGN(std::string one, string_arg(args, kReveal, "path"));
    paths.push_back(std::move(one));
  }
  // Both branches above leave at least one entry in paths.
  TRY(reveal_in_file_manager(paths));
  return ojson(nullptr);
}

}  // namespace

Status open_with_desktop(const std::string& uri) {
  if (!is_external_uri(uri))
    return fail("Only web, e-mail, phone and SMS addresses can be opened.");
  return launch_default(uri);
}

Status reveal_in_file_manager(const std::vector<std::string>& paths) {
  std::vector<std::string> uris;
  for (const auto& p : paths) {
    std::filesystem::path path(p);
    std::error_code ec;
    // Every path is checked before anything is shown, so one relative or missing path fails the
    // whole request; an error from exists counts as missing.
    if (!path.is_absolute() || !std::filesystem::exists(path, ec))
      return fail("There is no file at " + p + ".");
    uris.push_back(file_uri(path));
  }
  if (show_items(uris)) return {};
  // The fallback opens the first path's folder through launch_default directly, so is_external_uri
  // is not applied to this file URI.
  return launch_default(file_uri(std::filesystem::path(paths.front()).parent_path()));
}

// add uses emplace, so registering a name that is already present keeps the earlier handler.
void register_opener(Plugins& plugins) {
  plugins.add_sync(kOpenUrl, open_url);
  plugins.add_sync(kReveal, reveal_item);
}

}  // namespace corvane::shell
