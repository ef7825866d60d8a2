/*
 * Provides the libcurl helpers shared by the outside-service clients: a reply collector with a
 * size cap, the options each handle gets before a request, a failure text, and two
 * percent-encoders. Both encoders use one template and differ only in which bytes they keep and
 * whether a space becomes +.
 */
#include "http_client.hpp"

#include <algorithm>

namespace corvane::http {
namespace {

bool ascii_alnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <class Keep>
std::string encode(std::string_view s, bool space_as_plus, Keep keep) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (keep(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ' && space_as_plus) {
      out += '+';
    } else {
      out += '%';
      // High nibble first, then low, in upper case; for example, byte 0xE9 becomes %E9.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

size_t collect_reply(char* data, size_t size, size_t n, void* user) {
  auto* out = static_cast<std::string*>(user);
  std::size_t len = size * n;
  // The full len is returned even when less is kept, so the cap never makes libcurl abort the
  // transfer. For example, with 65,000 bytes already held, a 1,000-byte chunk adds only 536.
  if (out->size() < kMaxReplyBytes) out->append(data, std::min(len, kMaxReplyBytes - out->size()));
  return len;
}

void common_options(CURL* h, const char* protocols, char* errbuf, const std::string& ca_file,
                    long request_timeout_s) {
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, request_timeout_s);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  if (!ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca_file.c_str());  // copied by libcurl
}

std::string curl_failure(CURLcode rc, const char* errbuf) {
  // The buffer is read as a C string; an empty one falls back to the generic text for the code.
  if (errbuf[0]) return errbuf;
  return curl_easy_strerror(rc);
}

std::string percent_encode(std::string_view s) {
  return encode(s, false, [](unsigned char c) {
    return ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
  });
}

std::string form_encode(std::string_view s) {
  return encode(s, true, [](unsigned char c) {
    return ascii_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_';
  });
}

}  // namespace corvane::http
