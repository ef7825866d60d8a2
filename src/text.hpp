#pragma once
// Small text helpers shared by the modules that take free text from the page.
#include <string>
#include <string_view>

namespace corvane::text {

// Removes Unicode white space (as UTF-8) from both ends; the inside is left alone.
std::string trim(std::string_view s);

}  // namespace corvane::text
