#pragma once
#include <string_view>

// Values fixed at build time (see CMakeLists.txt).
namespace corvane::build {
std::string_view app_secret();  // never log or return this
std::string_view app_version();
}  // namespace corvane::build
