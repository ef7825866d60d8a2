#pragma once
// MIME types of the page's files, chosen by file extension when the page is embedded.
#include <string_view>

namespace corvane::shell {

// The Content-Type for a file name; "application/octet-stream" when the extension is unknown.
std::string_view mime_type_for(std::string_view path);

}  // namespace corvane::shell
