/*
 * Implements the checks and file steps of self-update. read_manifest parses the manifest with a
 * depth limit and compares its version to the running one with parse_version and is_newer. It then
 * picks this platform's entry and verifies its Ed25519 signature over release_text before
 * returning it. After a download, verify_package compares the file's sha256_hex with the signed
 * digest, and replace_file writes it beside the target and renames it over. base64_decode decodes
 * the key and signature, and expand_endpoint fills in the endpoint address.
 */
#include "update_package.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

namespace corvane::shell {
namespace {

bool parse_number(std::string_view s, int64_t& out) {
  // Rejects the empty string and a leading zero on a longer number ("0" passes, "01" fails);
  // trailing text, overflow or a negative value also make it false.
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

// Pre-release precedence: dot-separated identifiers, numeric ones compared as numbers and
// ranked below alphanumeric ones.
int compare_pre(std::string_view a, std::string_view b) {
  // Identifiers are taken one at a time from the front of each string; the side that runs out
  // first ranks lower, so alpha is below alpha.1.
  while (!a.empty() || !b.empty()) {
    if (a.empty()) return -1;
    if (b.empty()) return 1;
    auto da = a.find('.'), db = b.find('.');
    std::string_view ia = a.substr(0, da), ib = b.substr(0, db);
    a = da == std::string_view::npos ? std::string_view() : a.substr(da + 1);
    b = db == std::string_view::npos ? std::string_view() : b.substr(db + 1);
    int64_t na = 0, nb = 0;
    bool num_a = parse_number(ia, na), num_b = parse_number(ib, nb);
    if (num_a && num_b) {
      if (na != nb) return na < nb ? -1 : 1;
    } else if (num_a != num_b) {
      // A numeric identifier ranks below an alphanumeric one: "2" against "rc" gives -1. "01" is
      // not numeric here, so it is compared as text.
      return num_a ? -1 : 1;
    } else if (int c = ia.compare(ib); c != 0) {
      return c < 0 ? -1 : 1;
    }
  }
  return 0;
}

// Whether the base64 Ed25519 public key (32 raw bytes) signed `data`.
Status verify_signature(std::string_view data, std::string_view signature_b64,
                        std::string_view public_key_b64) {
  auto key = base64_decode(public_key_b64);
  // A key that does not decode to 32 bytes gets its own message, separate from a signature that
  // does not match.
  if (!key || key->size() != 32) return fail("This build has no valid update key.");
  auto sig = base64_decode(signature_b64);
  const Status refused = fail(
      "The update's signature does not match its version and package, so it is not offered.");
  if (!sig || sig->size() != 64) return refused;
  // The unique_ptr frees the key on every return path below.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(key->data()), 32),
      EVP_PKEY_free);
  if (!pkey) return fail("This build has no valid update key.");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 is verified in one shot, so no digest is named here and EVP_DigestVerify takes the
  // whole data at once.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
    return fail("The update could not be checked.");
  int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig->data()),
                            sig->size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size());
  // Any result but 1, errors included, counts as a refused signature.
  if (ok != 1) return refused;
  return {};
}

Status sys_fail(const std::string& what) {
  return fail("Couldn't install the update: " + what + ": " + std::strerror(errno));
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  // A leading v and any build metadata after + are dropped, so v1.2.3-rc.1+abc parses as 1.2.3
  // with pre rc.1.
  if (text.starts_with('v')) text.remove_prefix(1);
  if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  Version v;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    text = text.substr(0, dash);
    if (v.pre.empty()) return std::nullopt;
  }
  int64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = text.find('.');
    if ((i < 2) != (dot != std::string_view::npos)) return std::nullopt;
    if (!parse_number(text.substr(0, dot), *parts[i])) return std::nullopt;
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  return v;
}

bool is_newer(const Version& c, const Version& cur) {
  if (c.major != cur.major) return c.major > cur.major;
  if (c.minor != cur.minor) return c.minor > cur.minor;
  if (c.patch != cur.patch) return c.patch > cur.patch;
  // When exactly one side is a pre-release, the release ranks higher: 1.0.0 is newer than
  // 1.0.0-rc.1, never the reverse. Two releases with equal numbers are not newer.
  if (c.pre.empty() || cur.pre.empty()) return c.pre.empty() && !cur.pre.empty();
  return compare_pre(c.pre, cur.pre) > 0;
}

std::string release_text(std::string_view version, std::string_view platform,
                         std::string_view sha256) {
  std::string out;
  // The digest is followed by a line feed too, and that feed is part of the signed text.
  for (std::string_view part : {version, platform, sha256}) {
    out += part;
    out += '\n';
  }
  return out;
}

Result<std::optional<UpdateInfo>> read_manifest(std::string_view text,
                                                std::string_view current_version,
                                                std::string_view platform,
                                                std::string_view public_key_b64) {
  auto bad = [](const std::string& why) {
    return fail("The update server's manifest is not usable: " + why + ".");
  };
  codec::Parsed parsed = codec::parse_bounded(text);
  // Excess depth is checked before the general parse result, so it gets its own message.
  if (parsed.too_deep) return bad("it is nested too deeply");
  json& m = parsed.value;
  if (!parsed.ok || !m.is_object()) return bad("not a JSON object");
  if (!m.contains("version") || !m["version"].is_string()) return bad("no version");
  auto offered = parse_version(m["version"].get<std::string>());
  if (!offered) return bad("the version is malformed");
  auto current = parse_version(current_version);
  if (!current) return bad("this build's version is malformed");
  // A pre-release is never offered to a release build, even when newer; a pre-release build may
  // receive either kind.
  if (!offered->pre.empty() && current->pre.empty()) return std::optional<UpdateInfo>();
  if (!is_newer(*offered, *current)) return std::optional<UpdateInfo>();

  const json* entry = nullptr;
  // Once a newer version is offered, a missing platforms map or a missing entry for this platform
  // key is an error rather than no update.
  if (m.contains("platforms") && m["platforms"].is_object()) {
    auto it = m["platforms"].find(std::string(platform));
    if (it != m["platforms"].end()) entry = &*it;
  }
  if (!entry || !entry->is_object())
    return bad("no package for this platform (" + std::string(platform) + ")");
  // A missing or non-string field reads as empty. The checks below turn that into errors for url,
  // sha256 and signature, while date and notes may stay empty.
  auto text_of = [](const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  UpdateInfo info;
  info.version = m["version"].get<std::string>();
  info.date = text_of(m, "pub_date");
  info.notes = text_of(m, "notes");
  info.url = text_of(*entry, "url");
  info.sha256 = text_of(*entry, "sha256");
  std::string signature = text_of(*entry, "signature");
  if (info.url.empty()) return bad("the package has no address");
  // Only 64 lower-case hex digits pass, matching sha256_hex's output byte for byte when
  // verify_package compares them.
  bool digest_ok = info.sha256.size() == 64 &&
                   info.sha256.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!digest_ok) return bad("the package has no valid SHA-256 digest");
  if (signature.empty()) return bad("the package is not signed");
  // The signed text uses the version as written in the manifest, the platform key used for lookup
  // and the digest, so changing any of them fails verification; the manifest is stored only after
  // it passes.
  TRY(verify_signature(release_text(info.version, platform, info.sha256), signature,
                       public_key_b64));
  info.raw = std::move(m);
  return std::optional<UpdateInfo>(std::move(info));
}

std::string expand_endpoint(std::string_view endpoint, std::string_view current_version,
                            std::string_view target, std::string_view arch) {
  std::string out(endpoint);
  auto put = [&out](std::string_view key, std::string_view value) {
    // Each search resumes after the inserted value, so a value that contains its own placeholder
    // is not expanded again.
    for (auto p = out.find(key); p != std::string::npos; p = out.find(key, p + value.size()))
      out.replace(p, key.size(), value);
  };
  put("{{current_version}}", current_version);
  put("{{target}}", target);
  put("{{arch}}", arch);
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    // The standard and the URL-safe alphabets are both accepted, even mixed in one string.
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
  };
  while (!text.empty() && (text.back() == '=' || text.back() == '\n')) text.remove_suffix(1);
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) return std::nullopt;
    // Each character adds six bits, and once eight are held the top eight form the next byte. At
    // most 13 bits are live, so older bits shifting out of acc do no harm: "TWE" yields "Ma" with
    // 2 bits left over.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  if (bits >= 6) return std::nullopt;  // a lone trailing character
  return out;
}

std::string sha256_hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  std::string out;
  // On a digest failure the result is empty, which never equals a non-empty expected digest in
  // verify_package.
  if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr) != 1) return out;
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xf];
  }
  return out;
}

Status verify_package(std::string_view package, std::string_view sha256) {
  // An empty expected digest is refused outright, so an empty hash can never match.
  if (sha256.empty() || sha256_hex(package) != sha256)
    return fail("The update package's signature is not valid; nothing was installed.");
  return {};
}

Status replace_file(const std::filesystem::path& target, std::string_view contents) {
  struct stat st {};
  mode_t mode = 0755;
  // A new target gets 0755, and an existing one keeps all its permission bits, setuid, setgid and
  // sticky included.
  if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  std::filesystem::path dir = target.parent_path();
  std::filesystem::path tmp = target;
  // The temporary file sits in the target's directory, so the rename stays on one file system; the
  // process id gives each running process its own name.
  tmp += ".update-" + std::to_string(::getpid());
  // O_TRUNC clears a leftover file of the same name; it starts as 0700 and receives the final mode
  // only after writing.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
  if (fd < 0) return sys_fail("cannot write beside " + target.string());
  auto abandon = [&](const std::string& what) {
    // sys_fail reads errno before close and unlink can change it.
    Status s = sys_fail(what);
    ::close(fd);
    ::unlink(tmp.c_str());
    return s;
  };
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin forever.
    if (n <= 0) return abandon("writing the new program");
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0) return abandon("setting its permissions");
  // Flushing before the rename keeps a crash from leaving the new name on a file with missing
  // contents.
  if (::fsync(fd) != 0) return abandon("flushing it to disk");
  // close can report a delayed write error, so its result is checked; the descriptor is gone by
  // then, so abandon is not used.
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return sys_fail("closing the new program");
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    // errno is read for the message before unlink runs.
    Status s = sys_fail("putting the new program in place");
    ::unlink(tmp.c_str());
    return s;
  }
  // The rename itself must survive a power cut too.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened or synced is ignored, since the new file is already in
  // place.
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

}  // namespace corvane::shell
