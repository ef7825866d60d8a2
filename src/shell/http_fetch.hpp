#pragma once
// A blocking HTTP(S) GET for the updater's threads (libcurl, certificates verified).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace corvane::shell {

struct FetchResult {
  bool ok = false;
  std::string body;
  std::string error;  // libcurl's text when not ok
};

struct FetchProgress {
  // Called once before the first bytes, with the announced size if there is one.
  std::function<void(std::optional<uint64_t> content_length)> started;
  std::function<void(std::size_t bytes)> chunk;
};

FetchResult http_get(const std::string& url, std::size_t max_bytes,
                     const FetchProgress* progress = nullptr);

}  // namespace corvane::shell
