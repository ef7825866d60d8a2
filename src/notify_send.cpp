// The e-mail and SMS senders, through libcurl. Both verify the peer's certificate and host
// name, carry explicit time-outs (commands wait for them on the main thread) and build every
// header themselves, so no text from a record can start a header of its own.
#include <openssl/rand.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "http_client.hpp"
#include "notify.hpp"
#include "secret.hpp"

namespace corvane::notify {
namespace {

// One shared, guarded Peers value, created on first use; peers() and set_peers() below are the
// only ways in.
http::Guarded<Peers>& peers_value() {
  static http::Guarded<Peers> p;
  return p;
}

// ---- mailboxes

bool is_atext(char c) {
  // The byte is compared unsigned so that UTF-8 bytes (0x80 and up) count as high and are refused,
  // and space and controls fall below 0x21.
  unsigned char u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7f) return false;
  switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case ':': case ';':
    case '@': case '\\': case ',': case '"':
      return false;
    default:
      return true;
  }
}

// local@domain with a plain dot-separated host name; no quoted local parts, no literals.
bool valid_address(std::string_view a) {
  // The last '@' splits the address, and at least one character must stand on each side of it.
  auto at = a.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= a.size()) return false;
  std::string_view local = a.substr(0, at), domain = a.substr(at + 1);
  for (char c : local)
    if (!is_atext(c) && c != '.') return false;
  // Dots may only separate atoms: "a.b@x" passes, ".a@x", "a.@x" and "a..b@x" fail.
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos)
    return false;
  // Counts the characters of the current domain label, and the loop runs one step past the end so
  // the last label is checked too. For "a-.b", i=2 finds domain[1]=='-' and fails. For "x..y",
  // label==0 fails first, which keeps domain[i-1] from being read at i=0.
  std::size_t label = 0;
  for (std::size_t i = 0; i <= domain.size(); ++i) {
    if (i == domain.size() || domain[i] == '.') {
      if (label == 0 || domain[i - 1] == '-' || domain[i - label] == '-') return false;
      label = 0;
      continue;
    }
    char c = domain[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-';
    if (!ok) return false;
    ++label;
  }
  return true;
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// ---- header encoding

bool plain_header_text(std::string_view s) {
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    // Tabs are the only control character allowed; bytes of 0x7f and above send the text down the
    // encoded path.
    if ((u < 0x20 && c != '\t') || u >= 0x7f) return false;
  }
  return true;
}

std::string base64(std::string_view in) {
  static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every 3 input bytes give 4 characters, with the last partial group padded. For example, "Ma"
  // gives "TWE=".
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    out += tbl[n >> 18];
    out += tbl[(n >> 12) & 63];
    out += tbl[(n >> 6) & 63];
    out += tbl[n & 63];
  }
  if (i + 1 == in.size()) {
    uint32_t n = uint8_t(in[i]) << 16;
    out += tbl[n >> 18];
    out += tbl[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += tbl[n >> 18];
    out += tbl[(n >> 12) & 63];
    out += tbl[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

// RFC 2047 encoded words of at most 75 characters, split between UTF-8 characters and folded
// onto continuation lines.
std::string encoded_words(std::string_view s) {
  // Each word is 10 characters of "=?UTF-8?B?", 60 of base64 and 2 of "?=", 72 in all, under the
  // limit of 75.
  constexpr std::size_t kChunk = 45;  // 45 bytes -> 60 base64 characters + 12 of framing
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t end = std::min(s.size(), i + kChunk);
    // Step back to the start of a UTF-8 character (never below one byte of progress).
    while (end < s.size() && end > i + 1 && (uint8_t(s[end]) & 0xC0) == 0x80) --end;
    // Words after the first go on a continuation line that starts with a space, so the header
    // stays one logical line.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + base64(s.substr(i, end - i)) + "?=";
    i = end;
  }
  return out;
}

// Header text: as it is when it is short printable ASCII, else encoded words.
std::string header_text(std::string_view s) {
  // Longer plain text is encoded too, so that it is folded onto short lines instead of forming one
  // long header line.
  if (plain_header_text(s) && s.size() <= 900) return std::string(s);
  return encoded_words(s);
}

std::string mailbox_header(const Mailbox& m) {
  // Without a display name the bare address is the whole header value.
  if (m.name.empty()) return m.address;
  std::string name;
  if (plain_header_text(m.name) && m.name.size() <= 900) {
    name = "\"";
    for (char c : m.name) {
      // Quotes and backslashes are escaped inside the quoted string. The name Ann "A" becomes "Ann
      // \"A\"".
      if (c == '"' || c == '\\') name += '\\';
      name += c;
    }
    name += '"';
  } else {
    name = encoded_words(m.name);
  }
  return name + " <" + m.address + ">";
}

// Day and month names of RFC 5322, independent of the process locale.
std::string rfc5322_date_now() {
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm t{};
  // gmtime_r gives UTC, which is why the zone is written as +0000.
  gmtime_r(&now, &t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[t.tm_wday],
                t.tm_mday, months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  // The bytes come from OpenSSL. If that fails, std::rand fills them instead, so an id is still
  // produced. Each byte becomes two hex digits, so 16 bytes give 32.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
    for (auto& c : raw) c = static_cast<char>(std::rand());
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// The body's lines in canonical CRLF form, base64 in lines of 76.
std::string body_base64(std::string_view body) {
  std::string canon;
  canon.reserve(body.size() + body.size() / 16);
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // A lone CR, a lone LF and a CRLF each become one CRLF. For example, "a\rb\nc\r\nd" becomes
    // "a\r\nb\r\nc\r\nd". An empty body gives empty output.
    if (c == '\r') {
      canon += "\r\n";
      if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      canon += "\r\n";
    } else {
      canon += c;
    }
  }
  std::string b = base64(canon);
  std::string out;
  // Each line of at most 76 characters ends with CRLF.
  for (std::size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
  return out;
}

// ---- libcurl

using http::collect_reply;
using http::CurlPtr;
using http::curl_failure;
using http::percent_encode;
using http::SlistPtr;

// The shared options with the trust store the senders are pointed at.
void common_options(CURL* h, const char* protocols, char* errbuf) {
  // The trust store is read from a fresh peers() value on each call, so a set_peers() takes effect
  // for the next request.
  http::common_options(h, protocols, errbuf, peers().ca_file);
}

// The message being uploaded and how much of it libcurl has taken. It must outlive
// curl_easy_perform, because libcurl reads it through a pointer.
struct Upload {
  std::string_view data;
  std::size_t pos = 0;
};
size_t read_upload(char* buf, size_t size, size_t n, void* user) {
  auto* u = static_cast<Upload*>(user);
  // libcurl calls this until it returns 0. Once pos reaches the end, len is 0 and the upload ends.
  std::size_t len = std::min(size * n, u->data.size() - u->pos);
  std::memcpy(buf, u->data.data() + u->pos, len);
  u->pos += len;
  return len;
}

// A host name or an IP literal, nothing that could change the rest of the address.
std::optional<std::string> url_host(const std::string& host) {
  // A colon marks an IPv6 literal, the only case where colons are allowed.
  bool v6 = host.find(':') != std::string::npos;
  for (char c : host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || (v6 && c == ':');
    if (!ok) return std::nullopt;
  }
  // An IPv6 literal is bracketed so its colons aren't read as the port: "::1" becomes "[::1]".
  // Characters such as '/', '@' or '?' never get this far.
  return v6 ? "[" + host + "]" : host;
}

}  // namespace

Peers peers() { return peers_value().get(); }
void set_peers(Peers p) { peers_value().set(std::move(p)); }

std::optional<Mailbox> parse_mailbox(std::string_view text) {
  // A line break or other control character anywhere would let the text start a header.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return std::nullopt;
  std::string_view s = trim_blanks(text);
  Mailbox m;
  if (!s.empty() && s.back() == '>') {
    auto open = s.rfind('<');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view name = trim_blanks(s.substr(0, open));
    // The address is the text strictly between the last '<' and the closing '>'.
    m.address = std::string(s.substr(open + 1, s.size() - open - 2));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
      for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        // A backslash escapes the next character, but only when that character isn't the closing
        // quote.
        if (name[i] == '\\' && i + 2 < name.size()) ++i;
        m.name += name[i];
      }
    } else {
      // An unquoted name with brackets or quotes would be ambiguous, so it is refused.
      if (name.find_first_of("<>\"") != std::string_view::npos) return std::nullopt;
      m.name = std::string(name);
    }
  } else {
    m.address = std::string(s);
  }
  // The address is checked in every form, so callers can rely on it containing an '@'.
  if (!valid_address(m.address)) return std::nullopt;
  return m;
}

std::expected<std::string, std::string> build_message(const Mailbox& from, const Mailbox& to,
                                                      const std::string& subject,
                                                      const std::string& body) {
  if (subject.find_first_of("\r\n") != std::string::npos)
    return std::unexpected("subject contains a line break");
  // The Message-ID takes the sender's domain. The '@' is there because from came through
  // parse_mailbox.
  auto domain = from.address.substr(from.address.rfind('@') + 1);
  std::string m;
  m += "Date: " + rfc5322_date_now() + "\r\n";
  m += "From: " + mailbox_header(from) + "\r\n";
  m += "To: " + mailbox_header(to) + "\r\n";
  m += "Subject: " + header_text(subject) + "\r\n";
  m += "Message-ID: <" + random_hex(16) + "@" + domain + ">\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: text/plain; charset=utf-8\r\n";
  m += "Content-Transfer-Encoding: base64\r\n";
  // The empty line ends the headers; the base64 body follows.
  m += "\r\n";
  m += body_base64(body);
  return m;
}

std::optional<std::string> send_email(const NotifyConfig& cfg, const std::string& to,
                                      const std::string& subject, const std::string& body) {
  // Returns nothing on success and the reason as text on failure.
  if (!cfg.email_enabled || cfg.smtp_host.empty()) return "email not configured";
  auto from_box = parse_mailbox(cfg.email_from);
  if (!from_box) return "bad From address";
  auto to_box = parse_mailbox(to);
  if (!to_box) return "bad recipient address";
  auto message = build_message(*from_box, *to_box, subject, body);
  if (!message) return message.error();

  auto host = url_host(cfg.smtp_host);
  if (!host) return "bad SMTP host name";
  // Without a set port, STARTTLS uses 587 and implicit TLS (smtps) uses 465.
  unsigned port = cfg.smtp_port ? cfg.smtp_port : (cfg.smtp_starttls ? 587 : 465);
  std::string url = std::string(cfg.smtp_starttls ? "smtp://" : "smtps://") + *host + ":" +
                    std::to_string(port);

  CurlPtr h(curl_easy_init());
  if (!h) return "could not start the SMTP client";
  char errbuf[CURL_ERROR_SIZE] = {0};
  common_options(h.get(), cfg.smtp_starttls ? "smtp" : "smtps", errbuf);
  curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
  // Without a TLS upgrade the password would cross the network in the clear: refuse.
  if (cfg.smtp_starttls) curl_easy_setopt(h.get(), CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(h.get(), CURLOPT_USERNAME, cfg.smtp_user.c_str());
  curl_easy_setopt(h.get(), CURLOPT_PASSWORD, cfg.smtp_pass.c_str());
  std::string mail_from = "<" + from_box->address + ">";
  curl_easy_setopt(h.get(), CURLOPT_MAIL_FROM, mail_from.c_str());
  // The recipient list must stay alive until curl_easy_perform returns, which the local SlistPtr
  // ensures.
  SlistPtr rcpt(curl_slist_append(nullptr, ("<" + to_box->address + ">").c_str()));
  curl_easy_setopt(h.get(), CURLOPT_MAIL_RCPT, rcpt.get());
  Upload up{*message};
  curl_easy_setopt(h.get(), CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h.get(), CURLOPT_READFUNCTION, read_upload);
  curl_easy_setopt(h.get(), CURLOPT_READDATA, &up);
  // The size is given in advance so libcurl knows the upload length.
  curl_easy_setopt(h.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message->size()));

  CURLcode rc = curl_easy_perform(h.get());
  if (rc != CURLE_OK) return curl_failure(rc, errbuf);
  return std::nullopt;
}

std::optional<std::string> send_sms(const NotifyConfig& cfg, const std::string& to,
                                    const std::string& body) {
  if (!cfg.sms_enabled || cfg.twilio_sid.empty()) return "sms not configured";
  // The account id is typed by the owner; encoded, it cannot leave its place in the path.
  std::string url = peers().sms_base + "/2010-04-01/Accounts/" + percent_encode(cfg.twilio_sid) +
                    "/Messages.json";
  // Basic authentication: the base64 of "sid:token".
  std::string auth = "Authorization: Basic " + base64(cfg.twilio_sid + ":" + cfg.twilio_token);
  std::string form = "To=" + percent_encode(to) + "&From=" + percent_encode(cfg.sms_from) +
                     "&Body=" + percent_encode(body);

  CurlPtr h(curl_easy_init());
  if (!h) return "could not start the HTTP client";
  char errbuf[CURL_ERROR_SIZE] = {0};
  common_options(h.get(), "https", errbuf);
  curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
  // The request carries the account's credentials: a redirect is a failure, never followed.
  curl_easy_setopt(h.get(), CURLOPT_FOLLOWLOCATION, 0L);
  SlistPtr headers(curl_slist_append(nullptr, auth.c_str()));
  // curl_slist_append keeps its own copy, so the local text can be wiped at once.
  Secret::wipe(auth);
  headers.reset(curl_slist_append(headers.release(),
                                  "Content-Type: application/x-www-form-urlencoded"));
  curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h.get(), CURLOPT_POSTFIELDS, form.c_str());
  curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size()));
  std::string reply;
  curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, collect_reply);
  curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &reply);

  CURLcode rc = curl_easy_perform(h.get());
  if (rc != CURLE_OK) return curl_failure(rc, errbuf);
  long status = 0;
  curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
  // Only a 2xx status counts as sent. Any other status, redirects included, comes back with the
  // reply body as the error text.
  if (status >= 200 && status < 300) return std::nullopt;
  return "Twilio " + std::to_string(status) + ": " + reply;
}

}  // namespace corvane::notify
