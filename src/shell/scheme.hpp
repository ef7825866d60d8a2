#pragma once
#include <webkit2/webkit2.h>

namespace corvane::shell {

// The page's Content-Security-Policy: only the app's own scheme, plus data: images (photos,
// signatures and logos are stored as data URLs). Nothing may be loaded from the network.
extern const char* const kContentSecurityPolicy;

// Serves the embedded page under corvane://app/ and marks the scheme secure and CORS-enabled,
// which module scripts and lazily loaded page modules need.
void register_app_scheme(WebKitWebContext* context);

}  // namespace corvane::shell
