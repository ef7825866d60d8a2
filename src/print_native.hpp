#pragma once
#include <string>

namespace corvane::print_native {
// Printing goes through the web view's print dialog on this platform.
std::string native_print();
}
