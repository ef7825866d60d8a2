#pragma once

namespace corvane::shell {

// Follows the desktop's light/dark preference (the settings portal's
// org.freedesktop.appearance color-scheme) by telling GTK, which the web view follows, so the
// page's `prefers-color-scheme` tracks the desktop. Without a portal nothing changes.
void follow_desktop_colour_scheme();

}  // namespace corvane::shell
