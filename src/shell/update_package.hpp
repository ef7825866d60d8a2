#pragma once
// The window-free half of self-update: reading the update manifest, comparing versions,
// checking a package's signature and putting the new program file in place.
//
// The manifest, served at the update endpoint, is one JSON object:
//   {
//     "version": "0.2.0",                        (required; newer than ours means an update)
//     "notes": "What changed",                   (optional)
//     "pub_date": "2026-12-01T10:00:00Z",        (optional)
//     "platforms": {
//       "linux-x86_64": {
//         "url": "https://.../corvane-0.2.0",    (the new program file itself)
//         "signature": "<base64 of the 64-byte Ed25519 signature of that file>"
//       }
//     }
//   }
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "json.hpp"

namespace corvane::shell {

struct Version {
  int64_t major = 0, minor = 0, patch = 0;
  std::string pre;  // pre-release part after "-", empty for a release
};
std::optional<Version> parse_version(std::string_view text);
// True when `candidate` is a later version than `current`.
bool is_newer(const Version& candidate, const Version& current);

struct UpdateInfo {
  std::string version;
  std::string date;
  std::string notes;
  std::string url;
  std::string signature;
  json raw;  // the manifest as served
};

// None when the manifest offers nothing newer than `current_version`.
Result<std::optional<UpdateInfo>> read_manifest(std::string_view text,
                                                std::string_view current_version,
                                                std::string_view platform);

// The endpoint with {{current_version}}, {{target}} and {{arch}} filled in.
std::string expand_endpoint(std::string_view endpoint, std::string_view current_version,
                            std::string_view target, std::string_view arch);

std::optional<std::string> base64_decode(std::string_view text);

// Checks the package against the base64 Ed25519 public key (32 raw bytes).
Status verify_package(std::string_view package, std::string_view signature_b64,
                      std::string_view public_key_b64);

// Replaces `target` with `contents` so that the file is at every moment either the old or the
// complete new one: written beside it, flushed to disk, then renamed over it. Keeps the mode.
Status replace_file(const std::filesystem::path& target, std::string_view contents);

}  // namespace corvane::shell
