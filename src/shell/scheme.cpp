/*
 * Serves the app's embedded assets to the web view under its own URI scheme. serve runs for each
 * request. It checks that the address belongs to the app, parses out the path and looks up the
 * asset. It then answers with the bytes and security headers, or finishes the request with an
 * error. register_app_scheme installs serve and marks the scheme secure and CORS-enabled.
 */
#include "scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "assets.hpp"
#include "links.hpp"

namespace corvane::shell {

const char* const kContentSecurityPolicy =
    "default-src 'none'; script-src 'self' corvane:; style-src 'self' corvane:; "
    "img-src 'self' corvane: data:; font-src 'self' corvane:; connect-src 'self' corvane:; "
    "manifest-src 'self' corvane:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

namespace {

void refuse(WebKitURISchemeRequest* request, const char* why) {
  // Every refusal reports G_IO_ERROR_NOT_FOUND whatever the reason; only the message differs.
  GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
  webkit_uri_scheme_request_finish_error(request, err);
  g_error_free(err);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_app_uri(uri)) return refuse(request, "Not part of the app.");
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return refuse(request, "Malformed address.");
  // The path is copied before the parsed URI is released, since the returned string belongs to it;
  // query and fragment play no part in the lookup.
  std::string path = g_uri_get_path(parsed);
  g_uri_unref(parsed);

  const Asset* asset = resolve_asset(ui_assets(), path);
  if (!asset) return refuse(request, "The page is missing from this build.");

  // The stream reads the asset bytes in place and, with no destroy function, frees nothing, so the
  // asset data must outlive the response.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(asset->data, static_cast<gssize>(asset->size), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The type is set on the response and again in the header list below.
  webkit_uri_scheme_response_set_content_type(response, std::string(asset->mime).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(asset->mime).c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  // nosniff keeps the web view to the declared type, which module scripts and style sheets depend
  // on.
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Only this function's own references are released here, after the request has been finished
  // with the response.
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace corvane::shell
