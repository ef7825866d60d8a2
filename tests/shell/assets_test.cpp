/*
 * Tests how a request path is mapped to an embedded asset, and which MIME type a file extension
 * gets. resolve_asset looks up an exact file, then tries a .html page or a directory index, and
 * otherwise falls back to index.html like a single-page app. It returns null only when there is no
 * index to fall back on. mime_type_for goes by the last extension, compared without regard to
 * case.
 */
#include "assets.hpp"

#include <gtest/gtest.h>

#include "mime.hpp"

namespace corvane::shell {
namespace {

const unsigned char kBytes[] = {'x'};
const Asset kSite[] = {
    {"index.html", "text/html", kBytes, 1},
    {"assets/index-1a2b.js", "text/javascript", kBytes, 1},
    {"about.html", "text/html", kBytes, 1},
    {"help/index.html", "text/html", kBytes, 1},
};

// The leading slash is dropped. Extensionless paths try "name.html" and then "name/index.html". A
// path that matches nothing, including a missing script and a path containing "..", is served
// index.html.
TEST(ResolveAsset, FallsBackLikeASinglePageApp) {
  struct Case {
    const char* request;
    const char* served;
  } cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/index-1a2b.js", "assets/index-1a2b.js"},
      {"/about", "about.html"},
      {"/help", "help/index.html"},
      {"/help/", "help/index.html"},
      {"/tickets/12/print", "index.html"},
      {"/assets/missing.js", "index.html"},
      {"/../index.html", "index.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const Asset* a = resolve_asset(kSite, c.request);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->path, c.served);
  }
}

TEST(ResolveAsset, NothingWithoutAnIndex) {
  const Asset only_script[] = {{"app.js", "text/javascript", kBytes, 1}};
  // Without an index.html entry, an unmatched path gets null instead of a fallback.
  EXPECT_EQ(resolve_asset(only_script, "/missing"), nullptr);
  EXPECT_EQ(resolve_asset({}, ""), nullptr);
}

// Only the final extension counts, so "tar.zst" is unknown. A dot inside a directory name, or a
// trailing dot, gives no extension, and unknown types fall back to application/octet-stream.
TEST(MimeType, ByExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"index.html", "text/html"},
      {"assets/a.js", "text/javascript"},
      {"assets/a.mjs", "text/javascript"},
      {"assets/a.css", "text/css"},
      {"logo.svg", "image/svg+xml"},
      {"icon.PNG", "image/png"},
      {"photo.jpg", "image/jpeg"},
      {"photo.jpeg", "image/jpeg"},
      {"font.woff2", "font/woff2"},
      {"data.json", "application/json"},
      {"favicon.ico", "image/x-icon"},
      {"README", "application/octet-stream"},
      {"archive.tar.zst", "application/octet-stream"},
      {"dir.d/noext", "application/octet-stream"},
      {"trailing.", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(mime_type_for(c.path), c.type);
  }
}

}  // namespace
}  // namespace corvane::shell
