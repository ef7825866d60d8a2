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
    ASSERT_TRUE(a && b);
    EXPECT_EQ(is_newer(*a, *b), c.newer);
  }
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "-1.2.3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_version(bad));
  }
}

constexpr const char* kManifest = R"({
  "version": "0.2.0", "notes": "Faster", "pub_date": "2026-12-01T10:00:00Z",
  "platforms": {"linux-x86_64": {"url": "https://u.example/c-0.2.0", "signature": "c2ln"}}})";

TEST(Manifest, OffersANewerVersionForThisPlatform) {
  auto r = read_manifest(kManifest, "0.1.11", "linux-x86_64");
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_TRUE(*r);
  EXPECT_EQ((*r)->version, "0.2.0");
  EXPECT_EQ((*r)->notes, "Faster");
  EXPECT_EQ((*r)->date, "2026-12-01T10:00:00Z");
  EXPECT_EQ((*r)->url, "https://u.example/c-0.2.0");
  EXPECT_EQ((*r)->signature, "c2ln");
  EXPECT_EQ((*r)->raw["platforms"]["linux-x86_64"]["signature"], "c2ln");

  auto same = read_manifest(kManifest, "0.2.0", "linux-x86_64");
  ASSERT_TRUE(same);
  EXPECT_FALSE(*same);
}

TEST(Manifest, RefusesWhatCannotBeInstalled) {
  struct Case {
    const char* text;
    const char* platform;
    const char* error;
  } cases[] = {
      {"not json", "linux-x86_64", "not a JSON object"},
      {R"({"platforms": {}})", "linux-x86_64", "no version"},
      {R"({"version": "two"})", "linux-x86_64", "the version is malformed"},
      {kManifest, "linux-aarch64", "no package for this platform (linux-aarch64)"},
      {R"({"version": "9.0.0", "platforms": {"p": {"signature": "c2ln"}}})", "p",
       "the package has no address"},
      {R"({"version": "9.0.0", "platforms": {"p": {"url": "https://x/y"}}})", "p",
       "the package is not signed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_manifest(c.text, "0.1.11", c.platform);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(),
              std::string("The update server's manifest is not usable: ") + c.error + ".");
  }
}

TEST(Endpoint, FillsInThePlaceholders) {
  EXPECT_EQ(expand_endpoint("https://u/{{target}}-{{arch}}/{{current_version}}/{{arch}}", "0.1.11",
                            "linux", "x86_64"),
            "https://u/linux-x86_64/0.1.11/x86_64");
}

std::string b64(const std::string& raw) {
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(raw.data()),
                          static_cast<int>(raw.size()));
  out.resize(n);
  return out;
}

// A fresh signing key, as the release process holds it.
struct Signer {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
  Signer() {
    EVP_PKEY* k = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &k);
    EVP_PKEY_CTX_free(ctx);
    key.reset(k);
  }
  std::string public_b64() const {
    std::string raw(32, '\0');
    size_t len = raw.size();
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &len);
    return b64(raw);
  }
  std::string sign(const std::string& data) const {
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

TEST(VerifyPackage, AcceptsOnlyWhatTheKeySigned) {
  Signer vendor, other;
  const std::string package = "#!/bin/sh\necho new version\n";
  const std::string sig = vendor.sign(package);
  EXPECT_TRUE(verify_package(package, sig, vendor.public_b64()));

  const std::string refused = "The update package's signature is not valid; nothing was installed.";
  struct Case {
    const char* what;
    std::string package, sig;
  } cases[] = {
      {"tampered package", package + " ", sig},
      {"signed by another key", package, other.sign(package)},
      {"signature of another package", package, vendor.sign("other")},
      {"not base64", package, "%%%"},
      {"short signature", package, b64("short")},
      {"empty signature", package, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = verify_package(c.package, c.sig, vendor.public_b64());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), refused);
  }
  auto no_key = verify_package(package, sig, "");
  ASSERT_FALSE(no_key);
  EXPECT_EQ(no_key.error().text(), "This build has no valid update key.");
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TempFolder {
  fs::path path;
  TempFolder() {
    char tmpl[] = "/tmp/corvane-update-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempFolder() { fs::remove_all(path); }
};

TEST(ReplaceFile, PutsTheNewProgramInPlaceAndKeepsItsMode) {
  TempFolder dir;
  fs::path program = dir.path / "corvane";
  std::ofstream(program) << "old";
  ::chmod(program.c_str(), 0750);

  ASSERT_TRUE(replace_file(program, "new program"));
  EXPECT_EQ(slurp(program), "new program");
  struct stat st {};
  ASSERT_EQ(::stat(program.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(ReplaceFile, AFailureLeavesNothingBehind) {
  TempFolder dir;
  auto r = replace_file(dir.path / "missing-folder" / "corvane", "new");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text().starts_with("Couldn't install the update: cannot write beside"));
  EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(Base64, DecodesStandardAndUrlAlphabets) {
  EXPECT_EQ(base64_decode("aGVsbG8="), "hello");
  EXPECT_EQ(base64_decode("aGVsbG8"), "hello");
  EXPECT_EQ(base64_decode("-_8="), std::string("\xfb\xff", 2));
  EXPECT_FALSE(base64_decode("a"));
  EXPECT_FALSE(base64_decode("ab$c"));
}

}  // namespace
}  // namespace corvane::shell
