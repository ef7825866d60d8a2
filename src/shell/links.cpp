/*
 * Decides what happens to an address by its scheme, which uri_scheme reads the same way for every
 * check. The app's own addresses and empty documents stay in the window. Blobs of the app's origin
 * become downloads, a few external schemes go to the desktop, and the rest are refused.
 */
#include "links.hpp"

#include <array>
#include <cctype>

namespace corvane::shell {

std::string uri_scheme(std::string_view uri) {
  std::string scheme;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(uri[i]);
    // A leading colon, or no colon at all, means no scheme. "Mailto:x" gives "mailto", and "c:"
    // gives "c".
    if (c == ':') return i == 0 ? std::string() : scheme;
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  return {};
}

bool is_app_uri(std::string_view uri) {
  if (uri_scheme(uri) != kAppScheme) return false;
  // Compare the authority exactly: "corvane://app.evil/" or "corvane://app@x/" are not ours.
  std::string_view rest = uri.substr(kAppScheme.size() + 1);
  if (!rest.starts_with("//app")) return false;
  rest.remove_prefix(5);
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool is_external_uri(std::string_view uri) {
  static constexpr std::array<std::string_view, 5> kAllowed{"http", "https", "mailto", "tel",
                                                            "sms"};
  for (unsigned char c : uri) {
    // A control character or blank inside an address is never something the user typed.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  std::string s = uri_scheme(uri);
  for (auto a : kAllowed) {
    if (s == a) return true;
  }
  return false;
}

Navigation classify_navigation(std::string_view uri) {
  if (is_app_uri(uri)) return Navigation::App;
  if (uri == "about:blank" || uri == "about:srcdoc") return Navigation::App;
  if (uri.starts_with("blob:") && is_app_uri(uri.substr(5))) return Navigation::Download;
  if (is_external_uri(uri)) return Navigation::External;
  return Navigation::Refused;
}

}  // namespace corvane::shell
