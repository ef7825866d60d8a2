#pragma once
// The page's files, compiled into the program (the table is generated from the page's build
// output; see embed.cpp) and looked up by the path of a request.
#include <cstddef>
#include <span>
#include <string_view>

namespace corvane::shell {

struct Asset {
  std::string_view path;  // relative to the page's root, no leading slash: "assets/index.js"
  std::string_view mime;
  const unsigned char* data;
  std::size_t size;
};

// The generated tables.
std::span<const Asset> ui_assets();
std::span<const Asset> app_icons();

const Asset* find_asset(std::span<const Asset> assets, std::string_view path);

// The file that answers a request path, with the single-page fallback: an empty path means
// "index.html"; a path that names no file is tried with ".html" and with "/index.html"
// appended, and is otherwise answered with "index.html". Null only when there is no index.
const Asset* resolve_asset(std::span<const Asset> assets, std::string_view request_path);

}  // namespace corvane::shell
