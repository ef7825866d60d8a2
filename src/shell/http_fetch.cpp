/*
 * Downloads one URL with libcurl into memory under a size cap. Sink carries the cap, the progress
 * callbacks and the growing body through on_data, which libcurl calls for each received piece.
 * announce fires the started callback once, either with the first data or after a successful empty
 * body.
 */
#include "http_fetch.hpp"

#include <curl/curl.h>

#include "build_config.hpp"

namespace corvane::shell {
namespace {

struct Sink {
  CURL* curl;
  std::size_t max_bytes;
  const FetchProgress* progress;
  std::string body;
  bool started = false;
  bool too_big = false;
};

void announce(Sink& s) {
  if (s.started) return;
  s.started = true;
  if (!s.progress || !s.progress->started) return;
  curl_off_t length = -1;
  // The length is -1 when the server announced none, and that becomes an absent size.
  curl_easy_getinfo(s.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  s.progress->started(length >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(length))
                                  : std::nullopt);
}

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto& s = *static_cast<Sink*>(user);
  std::size_t n = size * count;
  // Returning fewer bytes than offered makes libcurl stop with a write error, and too_big lets
  // http_get tell this case apart. With a 1000-byte cap and 900 bytes held, a 200-byte piece is
  // refused.
  if (s.body.size() + n > s.max_bytes) {
    s.too_big = true;
    return 0;
  }
  announce(s);
  s.body.append(data, n);
  if (s.progress && s.progress->chunk) s.progress->chunk(n);
  return n;
}

}  // namespace

FetchResult http_get(const std::string& url, std::size_t max_bytes, const FetchProgress* progress) {
  FetchResult r;
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = "the HTTP client could not start";
    return r;
  }
  Sink sink{curl, max_bytes, progress, {}};
  std::string agent = "Corvane/" + std::string(build::app_version());
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // An HTTP status of 400 or above counts as a failure instead of returning the error page as the
  // body.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  // Give up on a stalled transfer, not on a slow one.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  // A larger size announced by the server is refused before any of the body is read; the
  // write callback holds the cap for bodies of unannounced size.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (sink.too_big || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "the download is larger than expected";
  } else if (code != CURLE_OK) {
    r.error = error[0] ? error : curl_easy_strerror(code);
  } else {
    // A body of zero bytes never reaches on_data, so started is still called here.
    announce(sink);
    r.ok = true;
    r.body = std::move(sink.body);
  }
  return r;
}

}  // namespace corvane::shell
