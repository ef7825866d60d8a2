#pragma once
#include <string_view>

// Values fixed at build time (see CMakeLists.txt).
namespace corvane::build {
std::string_view app_secret();  // never log or return this
std::string_view app_version();
std::string_view payment_api_base();    // the card-payment service, up to its version segment
std::string_view payment_return_url();  // success and cancel page of a checkout
}  // namespace corvane::build
