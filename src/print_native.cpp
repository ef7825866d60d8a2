/*
 * On this platform native printing only returns a message saying it exists on macOS alone.
 */
#include "print_native.hpp"

namespace corvane::print_native {
std::string native_print() { return "native_print is only implemented on macOS"; }
}  // namespace corvane::print_native
