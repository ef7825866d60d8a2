/*
 * Tests the shell's self-update path: version parsing, manifest reading, signature and digest
 * checks, and replacing the program file on disk. A throwaway Ed25519 Signer plays the release
 * side. Release signs release_text of the version, platform and package digest, and read_manifest
 * must accept only a manifest whose signature covers exactly those three values under the build's
 * public key. verify_package then compares the downloaded bytes with the signed digest, and
 * replace_file swaps the program in place. b64, slurp and TempFolder supply base64 text, file
 * contents and a scratch directory that is removed afterwards.
 */
#include "update_package.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace corvane::shell {
namespace {

namespace fs = std::filesystem;

// A pre-release ranks below its release, so 0.1.11-rc.1 is older than 0.1.11. Numeric identifiers
// compare as numbers, so rc.10 beats rc.9, and 0.1.2 is older than 0.1.11. A numeric identifier
// ranks below an alphanumeric one, so 1.0.0-1 is not newer than 1.0.0-alpha. A leading v and
// +build metadata are both accepted.
TEST(Version, NewerFollowsSemanticVersioning) {
  struct Case {
    const char* candidate;
    const char* current;
    bool newer;
  } cases[] = {
      {"0.1.12", "0.1.11", true},          {"0.2.0", "0.1.11", true},
      {"1.0.0", "0.9.99", true},           {"v0.1.12", "0.1.11", true},
      {"0.1.11", "0.1.11", false},         {"0.1.10", "0.1.11", false},
      {"0.1.2", "0.1.11", false},          {"0.1.12-beta.1", "0.1.11", true},
      {"0.1.11-rc.1", "0.1.11", false},    {"0.1.11", "0.1.11-rc.1", true},
      {"1.0.0-rc.2", "1.0.0-rc.1", true},  {"1.0.0-rc.10", "1.0.0-rc.9", true},
      {"1.0.0-beta", "1.0.0-alpha", true}, {"1.0.0-1", "1.0.0-alpha", false},
      {"0.1.12+build.5", "0.1.11", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.candidate) + " vs " + c.current);
    auto a = parse_version(c.candidate);
    auto b = parse_version(c.current);
    // ASSERT returns from the whole test, so one case that fails to parse ends the loop instead of
    // dereferencing an empty result.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(is_newer(*a, *b), c.newer);
  }
  // Refused forms: fewer or more than three parts, a leading zero, a non-numeric part, a dash with
  // nothing after it, and a leading dash.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "-1.2.3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_version(bad));
  }
}

TEST(Endpoint, FillsInThePlaceholders) {
  // Every occurrence of a placeholder is replaced, not just the first; {{arch}} appears twice and
  // both become x86_64. The arguments come in the order current version, target, arch.
  EXPECT_EQ(expand_endpoint("https://u/{{target}}-{{arch}}/{{current_version}}/{{arch}}", "0.1.11",
                            "linux", "x86_64"),
            "https://u/linux-x86_64/0.1.11/x86_64");
}

std::string b64(const std::string& raw) {
  // Base64 turns each 3 bytes into 4 characters, so 32 bytes need 4*((32+2)/3) = 44 characters;
  // the extra byte holds the NUL that EVP_EncodeBlock writes after them.
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(raw.data()),
                          static_cast<int>(raw.size()));
  // The returned count excludes the NUL, so resizing to it drops that byte.
  out.resize(n);
  return out;
}

// A fresh signing key, as the release process holds it.
struct Signer {
  // Owns the key and frees it with EVP_PKEY_free when the Signer is destroyed.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
  Signer() {
    EVP_PKEY* k = nullptr;
    // Each Signer generates a new key pair, so vendor and other in the tests hold different keys.
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &k);
    EVP_PKEY_CTX_free(ctx);
    key.reset(k);
  }
  std::string public_b64() const {
    // An Ed25519 public key is 32 raw bytes; it is returned base64-encoded, the form read_manifest
    // takes as its key argument.
    std::string raw(32, '\0');
    size_t len = raw.size();
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &len);
    return b64(raw);
  }
  std::string sign(const std::string& data) const {
    // Ed25519 signatures are 64 bytes. No digest is named at init because Ed25519 signs the whole
    // message in one EVP_DigestSign call.
    std::string sig(64, '\0');
    size_t len = sig.size();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get());
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(ctx);
    return b64(sig);
  }
};

// The package bytes every test treats as the download; its SHA-256 goes into honest manifests and
// into the text they sign.
const std::string kPackage = "#!/bin/sh\necho new version\n";

// A manifest offering `version` for the platform "p", with that signature and digest.
std::string manifest(const std::string& version, const std::string& signature,
                     const std::string& sha256 = sha256_hex(kPackage)) {
  // Only platform "p" has an entry, so asking for any other platform finds no package.
  json m = {{"version", version},
            {"notes", "Faster"},
            {"pub_date", "2026-12-01T10:00:00Z"},
            {"platforms",
             {{"p", {{"url", "https://u.example/c"}, {"sha256", sha256}, {"signature", signature}}}}}};
  return m.dump();
}

// key is initialised from vendor, which works because members are constructed in declaration order
// and vendor comes first.
struct Release {
  Signer vendor;
  std::string key = vendor.public_b64();
  std::string signed_manifest(const std::string& version) const {
    // The signature covers the version, platform and digest together, so changing any one of them
    // in a manifest breaks it.
    return manifest(version, vendor.sign(release_text(version, "p", sha256_hex(kPackage))));
  }
};

TEST(Manifest, OffersASignedNewerVersionForThisPlatform) {
  Release rel;
  // The result has two layers: an error means an unusable manifest, and an empty inner value means
  // nothing newer is offered.
  auto r = read_manifest(rel.signed_manifest("0.2.0"), "0.1.11", "p", rel.key);
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_TRUE(*r);
  EXPECT_EQ((*r)->version, "0.2.0");
  EXPECT_EQ((*r)->notes, "Faster");
  EXPECT_EQ((*r)->date, "2026-12-01T10:00:00Z");
  EXPECT_EQ((*r)->url, "https://u.example/c");
  EXPECT_EQ((*r)->sha256, sha256_hex(kPackage));
  EXPECT_EQ((*r)->raw["platforms"]["p"]["url"], "https://u.example/c");
  // release_text writes version, platform and digest in that order, each followed by a newline.
  EXPECT_EQ(release_text("0.2.0", "p", "ab"), "0.2.0\np\nab\n");
}

// A pre-release is not offered to someone on a release even when its core is higher, as
// 0.2.0-beta.1 against 0.1.11 shows. Someone already on a pre-release is offered a later
// pre-release or the release.
TEST(Manifest, OffersNothingOlderEqualOrPreReleaseToARelease) {
  Release rel;
  struct Case {
    const char* offered;
    const char* current;
    bool offers;
  } cases[] = {
      {"0.1.11", "0.1.11", false},       {"0.1.10", "0.1.11", false},
      {"0.2.0-beta.1", "0.1.11", false}, {"0.1.12-rc.1", "0.1.12-rc.1", false},
      {"0.1.12-rc.2", "0.1.12-rc.1", true}, {"0.1.12", "0.1.12-rc.1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.offered) + " to " + c.current);
    auto r = read_manifest(rel.signed_manifest(c.offered), c.current, "p", rel.key);
    ASSERT_TRUE(r) << r.error().text();
    // Each case reads successfully; the cases differ only in whether an update is offered.
    EXPECT_EQ(r->has_value(), c.offers);
  }
}

// Each case signs something other than the exact version, platform and digest offered, signs with
// another key, or carries a signature that isn't base64. All of them give one and the same
// message.
TEST(Manifest, RefusesASignatureThatDoesNotCoverWhatIsOffered) {
  Release rel;
  Signer other;
  const std::string digest = sha256_hex(kPackage);
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"an older version's signature", manifest("9.0.0", rel.vendor.sign(release_text(
                                                             "0.1.5", "p", digest)))},
      {"another package's digest",
       manifest("9.0.0", rel.vendor.sign(release_text("9.0.0", "p", sha256_hex("other"))))},
      {"another platform", manifest("9.0.0", rel.vendor.sign(release_text("9.0.0", "q", digest)))},
      {"another key", manifest("9.0.0", other.sign(release_text("9.0.0", "p", digest)))},
      {"the file's signature", manifest("9.0.0", rel.vendor.sign(kPackage))},
      {"not base64", manifest("9.0.0", "%%%")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = read_manifest(c.text, "0.1.11", "p", rel.key);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(),
              "The update's signature does not match its version and package, so it is not "
              "offered.");
  }
  // An empty build key is reported with its own message rather than as a bad signature.
  auto no_key = read_manifest(rel.signed_manifest("9.0.0"), "0.1.11", "p", "");
  ASSERT_FALSE(no_key);
  EXPECT_EQ(no_key.error().text(), "This build has no valid update key.");
}

TEST(Manifest, RefusesWhatCannotBeInstalled) {
  Release rel;
  std::string deep[3];
  // Every depth, up to 200,000 brackets, must come back as the nesting error.
  std::size_t depths[] = {10'000, 100'000, 200'000};
  for (int i = 0; i < 3; ++i)
    deep[i] = R"({"version":"9.0.0","notes":)" + std::string(depths[i], '[') +
              std::string(depths[i], ']') + "}";
  struct Case {
    std::string text;
    const char* platform;
    const char* error;
  } cases[] = {
      {"not json", "p", "not a JSON object"},
      {deep[0], "p", "it is nested too deeply"},
      {deep[1], "p", "it is nested too deeply"},
      {deep[2], "p", "it is nested too deeply"},
      {R"({"platforms": {}})", "p", "no version"},
      {R"({"version": "two"})", "p", "the version is malformed"},
      {rel.signed_manifest("9.0.0"), "linux-aarch64", "no package for this platform (linux-aarch64)"},
      {R"({"version": "9.0.0", "platforms": {"p": {"signature": "c2ln"}}})", "p",
       "the package has no address"},
      {manifest("9.0.0", "c2ln", ""), "p", "the package has no valid SHA-256 digest"},
      {manifest("9.0.0", "c2ln", std::string(64, 'A')), "p",
       "the package has no valid SHA-256 digest"},
      {manifest("9.0.0", ""), "p", "the package is not signed"},
  };
  // Each failure shares one prefix and adds its reason. A 64-character run of 'A' is refused as a
  // digest just like an empty one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    auto r = read_manifest(c.text, "0.1.11", c.platform, rel.key);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(),
              std::string("The update server's manifest is not usable: ") + c.error + ".");
  }
}

TEST(VerifyPackage, AcceptsOnlyTheSignedDigest) {
  // sha256_hex yields 64 lowercase hex characters for the 32-byte hash.
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(verify_package(kPackage, sha256_hex(kPackage)));
  // One extra trailing byte, or an empty download, fails against kPackage's digest.
  for (const std::string& package : {kPackage + " ", std::string()}) {
    auto r = verify_package(package, sha256_hex(kPackage));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "The update package's signature is not valid; nothing was installed.");
  }
  // An empty expected digest is refused too; it does not match any package.
  EXPECT_FALSE(verify_package(kPackage, ""));
}

// Reads the whole file as raw bytes; a file that can't be opened yields an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TempFolder {
  fs::path path;
  TempFolder() {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/corvane-update-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempFolder() { fs::remove_all(path); }
};

TEST(ReplaceFile, PutsTheNewProgramInPlaceAndKeepsItsMode) {
  TempFolder dir;
  fs::path program = dir.path / "corvane";
  // The old file is given mode 0750 so the test can see replace_file carry its permission bits
  // over to the new file.
  std::ofstream(program) << "old";
  ::chmod(program.c_str(), 0750);

  ASSERT_TRUE(replace_file(program, "new program"));
  EXPECT_EQ(slurp(program), "new program");
  struct stat st {};
  ASSERT_EQ(::stat(program.c_str(), &st), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(ReplaceFile, AFailureLeavesNothingBehind) {
  TempFolder dir;
  // The parent folder doesn't exist, so nothing can be written beside the target. The message
  // names that step, and the scratch folder stays empty.
  auto r = replace_file(dir.path / "missing-folder" / "corvane", "new");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text().starts_with("Couldn't install the update: cannot write beside"));
  EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(Base64, DecodesStandardAndUrlAlphabets) {
  // Padding is optional: the text decodes the same with or without the '='.
  EXPECT_EQ(base64_decode("aGVsbG8="), "hello");
  EXPECT_EQ(base64_decode("aGVsbG8"), "hello");
  // '-' and '_' are accepted in place of '+' and '/'.
  EXPECT_EQ(base64_decode("-_8="), std::string("\xfb\xff", 2));
  // A single character can't make up a byte and is refused, as is any character outside both
  // alphabets.
  EXPECT_FALSE(base64_decode("a"));
  EXPECT_FALSE(base64_decode("ab$c"));
}

}  // namespace
}  // namespace corvane::shell
