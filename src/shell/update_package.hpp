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
//         "sha256": "<SHA-256 of that file, 64 lower-case hex digits>",
//         "signature": "<base64 of the 64-byte Ed25519 signature of the release text>"
//       }
//     }
//   }
// The release text (release_text below) is the version exactly as written, the platform key and
// the digest, each followed by a line feed. So a signature vouches for one file as one version
// of one platform: an older signed build cannot be offered as a newer one, nor a file built for
// another platform.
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
  std::string sha256;  // of the package, as signed
  json raw;            // the manifest as served
};

std::string release_text(std::string_view version, std::string_view platform,
                         std::string_view sha256);

// None when the manifest offers nothing newer than `current_version`, or a pre-release to a
// build that is a release. What it offers must be signed with the base64 Ed25519 public key.
Result<std::optional<UpdateInfo>> read_manifest(std::string_view text,
                                                std::string_view current_version,
                                                std::string_view platform,
                                                std::string_view public_key_b64);

// The endpoint with {{current_version}}, {{target}} and {{arch}} filled in.
std::string expand_endpoint(std::string_view endpoint, std::string_view current_version,
                            std::string_view target, std::string_view arch);

std::optional<std::string> base64_decode(std::string_view text);

// Lower-case hex.
std::string sha256_hex(std::string_view data);

// Checks the downloaded package against the digest the manifest's signature covers.
Status verify_package(std::string_view package, std::string_view sha256);

// Replaces `target` with `contents` so that the file is at every moment either the old or the
// complete new one: written beside it, flushed to disk, then renamed over it. Keeps the mode.
Status replace_file(const std::filesystem::path& target, std::string_view contents);

}  // namespace corvane::shell
