/*
 * Looks up embedded page files by request path with a linear scan, and falls back to the page's
 * index for paths that name no file.
 */
#include "assets.hpp"

#include <string>

namespace corvane::shell {

const Asset* find_asset(std::span<const Asset> assets, std::string_view path) {
  for (const auto& a : assets) {
    if (a.path == path) return &a;
  }
  return nullptr;
}

const Asset* resolve_asset(std::span<const Asset> assets, std::string_view request_path) {
  std::string_view path = request_path;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return find_asset(assets, "index.html");
  if (const Asset* a = find_asset(assets, path)) return a;
  std::string base(path);
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!base.empty()) {
    if (const Asset* a = find_asset(assets, base + ".html")) return a;
    if (const Asset* a = find_asset(assets, base + "/index.html")) return a;
  }
  return find_asset(assets, "index.html");
}

}  // namespace corvane::shell
