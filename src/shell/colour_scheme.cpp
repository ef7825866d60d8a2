/*
 * Mirrors the desktop portal's color-scheme setting into GTK's prefer-dark flag.
 * follow_desktop_colour_scheme requests the session bus asynchronously. Once the bus arrives,
 * on_bus subscribes to the portal's change signal and reads the current value with ReadOne,
 * falling back to Read once. Both the first read and each later change pass through apply.
 */
#include "colour_scheme.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstring>

namespace corvane::shell {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// 0: no preference, 1: prefer dark, 2: prefer light.
void apply(GVariant* value) {
  // Read wraps the value in one more variant than ReadOne does.
  GVariant* v = g_variant_ref(value);
  // Unwraps any depth of variant nesting, so both Read's extra layer and ReadOne's reply end at
  // the uint32.
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) {
    // Only 1 means dark. 0, 2 and any other number set the flag to false.
    gboolean dark = g_variant_get_uint32(v) == 1;
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
  }
  g_variant_unref(v);
}

void on_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                GVariant* params, gpointer) {
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ssv)"))) return;
  const char* ns = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  // &s borrows the two strings from params, while v returns a new reference that must be released
  // below.
  g_variant_get(params, "(&s&sv)", &ns, &key, &value);
  if (std::strcmp(ns, kNamespace) == 0 && std::strcmp(key, kKey) == 0) apply(value);
  g_variant_unref(value);
}

void read_setting(GDBusConnection* bus, const char* method);

void on_read(GObject* source, GAsyncResult* result, gpointer method) {
  auto* bus = G_DBUS_CONNECTION(source);
  GError* err = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(bus, result, &err);
  if (!reply) {
    // Portals older than version 2 have only Read.
    bool retry = std::strcmp(static_cast<const char*>(method), "ReadOne") == 0 && err &&
                 g_error_matches(err, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    g_clear_error(&err);
    if (retry) read_setting(bus, "Read");
    return;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  apply(value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void read_setting(GDBusConnection* bus, const char* method) {
  g_dbus_connection_call(bus, kPortal, kPath, kSettings, method,
                         g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_read, const_cast<char*>(method));
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (!bus) return;
  // Only the portal's own changes count, not another program's signal of the same shape.
  g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPath, kNamespace,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_changed, nullptr, nullptr);
  read_setting(bus, "ReadOne");
  // The connection lives as long as the process, like the subscription on it.
}

}  // namespace

void follow_desktop_colour_scheme() { g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr); }

}  // namespace corvane::shell
