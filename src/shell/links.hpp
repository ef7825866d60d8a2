#pragma once
// Where an address may go: the page's own scheme stays in the window, web, mail, phone and SMS
// addresses go to the desktop's default handler, everything else is refused.
#include <string>
#include <string_view>

namespace corvane::shell {

inline constexpr std::string_view kAppScheme = "corvane";
inline constexpr std::string_view kAppOrigin = "corvane://app";

enum class Navigation { App, External, Download, Refused };

// The scheme of an absolute address in lower case, or empty when it has none.
std::string uri_scheme(std::string_view uri);

// True for addresses of the embedded page (corvane://app/...).
bool is_app_uri(std::string_view uri);

// True for the schemes the desktop may open for us: http, https, mailto, tel, sms.
bool is_external_uri(std::string_view uri);

// What the main view does with a navigation to `uri`. Empty documents (about:blank,
// about:srcdoc) belong to the page itself; a file the page made itself (a blob of its own
// origin, such as an exported report) is saved as a download.
Navigation classify_navigation(std::string_view uri);

}  // namespace corvane::shell
