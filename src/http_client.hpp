#pragma once
// libcurl pieces shared by the clients of outside services (the SMS service, the card-payment
// service): handles that free themselves, a capped reply collector, the options every request
// carries, failure texts and percent-encoding.
#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace corvane::http {

// Commands wait for their peer on the main thread, so every request is bounded.
inline constexpr long kConnectTimeoutS = 10;
inline constexpr long kRequestTimeoutS = 30;
inline constexpr std::size_t kMaxReplyBytes = 64 * 1024;

// Where a client connects: program configuration that tests replace, read by every request.
template <class T>
class Guarded {
 public:
  T get() const {
    std::lock_guard lock(mu_);
    return value_;
  }
  void set(T v) {
    std::lock_guard lock(mu_);
    value_ = std::move(v);
  }

 private:
  mutable std::mutex mu_;
  T value_{};
};

struct CurlDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// Write callback: appends to the std::string at `user`, keeping at most kMaxReplyBytes.
size_t collect_reply(char* data, size_t size, size_t n, void* user);

// Verification of the peer's certificate and host name, the time-outs, no signals (requests
// also run on the sender thread), only the given protocols, the error buffer, and the trust
// store (empty: the system's).
void common_options(CURL* h, const char* protocols, char* errbuf, const std::string& ca_file,
                    long request_timeout_s = kRequestTimeoutS);

// The client's description of a transport failure.
std::string curl_failure(CURLcode rc, const char* errbuf);

// Every byte but the unreserved ones (letters, digits, - . _ ~) as %XX.
std::string percent_encode(std::string_view s);
// One name or value of an application/x-www-form-urlencoded body: letters, digits and * - . _
// kept, a space as +, every other byte as %XX.
std::string form_encode(std::string_view s);

}  // namespace corvane::http
