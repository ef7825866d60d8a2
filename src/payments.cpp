// Card payments: the configuration, the hosted checkout sessions and the three requests made to
// the card-payment service. Every request verifies the service's certificate, follows no
// redirect (it carries the secret key) and is bounded in time, because the command that makes
// it blocks the window. No database lock is held while a request runs.
#include "payments.hpp"

#include <cmath>
#include <limits>

#include "secret.hpp"
#include "settings.hpp"
#include "suggestions.hpp"
#include "text.hpp"

namespace corvane {

using codec::Members;

void decode_into(const json& j, PaymentConfig& c) {
  codec::Fields f(j, "struct PaymentConfig");
  f.opt("enabled", c.enabled);
  // A member missing from the stored JSON leaves the field at its default.
  f.opt("secret_key", c.secret_key);
}

void to_json(ojson& j, const PaymentConfigView& v) {
  Members(j, 3)
      .add("enabled", v.enabled)
      .add("secret_key", std::string())
      .add("secret_key_set", v.secret_key_set);
}

void to_json(ojson& j, const Checkout& c) {
  Members(j, 2).add("session_id", c.session_id).add("url", c.url);
}

void to_json(ojson& j, const Payment& p) {
  Members(j, 10)
      .add("id", p.id)
      .add("session_id", p.session_id)
      .add("amount", p.amount)
      .add("currency", p.currency)
      .add("description", p.description)
      .add("reference", p.reference)
      .add("status", p.status)
      .add("url", p.url)
      .add("created_at", p.created_at)
      .add("paid_at", p.paid_at);
}

namespace payments {
namespace {

http::Guarded<Service>& service_value() {
  // Function-local static: built on first use and shared by service() and set_service().
  static http::Guarded<Service> s;
  return s;
}

// Text made only of whitespace counts as empty.
bool blank(const std::string& s) { return text::trim(s).empty(); }

Result<PaymentConfig> read_config(Conn& c) {
  TRY_ASSIGN(auto stored, c.query_opt("SELECT value FROM settings WHERE key = ?1",
                                      [](const Row& r) { return r.text(0); }, kConfigKey));
  // No stored row gives the default (disabled, no key). A stored text that fails to decode gives
  // the default too, while query errors return through TRY_ASSIGN.
  if (!stored) return PaymentConfig{};
  json j = codec::parse_stored(*stored);
  try {
    return codec::decode<PaymentConfig>(j);
  } catch (const DecodeError&) {
  } catch (const nlohmann::json::exception&) {
  }
  return PaymentConfig{};
}

// The answer body as JSON, or the reader's description of why it is not.
Result<json> read_json(const std::string& body) {
  codec::Parsed p = codec::parse_bounded(body);
  if (p.ok) return std::move(p.value);
  if (p.too_deep) return fail(AppError::json(codec::too_deep_text()));
  try {
    // This is reached only when the bounded reader failed for a reason other than depth. If even
    // this parse succeeds, the generic text is used.
    json unused = json::parse(body);  // only for the reader's description
    (void)unused;
  } catch (const nlohmann::json::exception& e) {
    return fail(AppError::json(e.what()));
  }
  return fail(AppError::json("invalid JSON"));
}

std::string text_member(const json& j, const char* name) {
  // Missing, non-string or non-object input gives "", which callers treat as absent.
  if (!j.is_object()) return "";
  auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

// One request to the service: the answer body of a success status, else the error text.
// `form` null makes a GET.
Result<std::string> call(const std::string& path, const std::string& secret_key,
                         const std::string* form) {
  // One snapshot of the service, so the whole request uses one base, trust store and time-out.
  Service svc = service();
  std::string url = svc.api_base + path;
  http::CurlPtr h(curl_easy_init());
  if (!h) return fail("could not start the HTTP client");
  char errbuf[CURL_ERROR_SIZE] = {0};
  http::common_options(h.get(), "https", errbuf, svc.ca_file, svc.request_timeout_s);
  curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(h.get(), CURLOPT_FOLLOWLOCATION, 0L);
  std::string auth = "Authorization: Bearer " + secret_key;
  http::SlistPtr headers(curl_slist_append(nullptr, auth.c_str()));
  // The header list holds its own copy, so the key's header text is wiped right away.
  Secret::wipe(auth);
  if (form) {
    headers.reset(curl_slist_append(headers.release(),
                                    "Content-Type: application/x-www-form-urlencoded"));
    curl_easy_setopt(h.get(), CURLOPT_POSTFIELDS, form->c_str());
    curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form->size()));
  } else {
    // A null form gives a GET; a form gives a form-encoded POST.
    curl_easy_setopt(h.get(), CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, headers.get());
  std::string reply;
  curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, http::collect_reply);
  curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &reply);

  CURLcode rc = curl_easy_perform(h.get());
  if (rc != CURLE_OK) return fail(http::curl_failure(rc, errbuf));
  long status = 0;
  curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
  // A redirect is not followed, so it is no answer either.
  if (status < 200 || status >= 300) return fail(stripe_err(status, reply));
  return reply;
}

}  // namespace

Service service() { return service_value().get(); }
void set_service(Service s) { service_value().set(std::move(s)); }

Result<PaymentConfig> get_config(Db& db) {
  return db.with([](Conn& c) { return read_config(c); });
}

// The control-character check runs before the database is touched, because the key later becomes a
// request header.
Status save_config(Db& db, const PaymentConfig& in) {
  for (unsigned char ch : in.secret_key)
    if (ch < 0x20 || ch == 0x7f) return fail("The secret key can't contain control characters.");
  return db.with([&](Conn& c) -> Status {
    PaymentConfig out = in;
    // The page never sees the stored key, so an empty field means "unchanged".
    if (out.secret_key.empty()) {
      TRY_ASSIGN(PaymentConfig stored, read_config(c));
      out.secret_key = std::move(stored.secret_key);
    }
    std::string text;
    try {
      // Only these two members are stored, as compact JSON.
      text = ojson{{"enabled", out.enabled}, {"secret_key", out.secret_key}}.dump();
    } catch (const nlohmann::json::exception& e) {
      return fail(AppError::json(e.what()));
    }
    return settings::set_str(c, kConfigKey, text);
  });
}

int64_t cents(double amount) {
  // Rounding absorbs the error of the product: 19.99 * 100 gives 1998.9999999999998 as a double,
  // which rounds to 1999.
  double c = std::round(amount * 100.0);
  if (std::isnan(c)) return 0;
  // 2^63 is the first double beyond the range.
  if (c >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  // -2^63 is itself exact and in range, so only values below it saturate.
  if (c < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(c);
}

std::string stripe_err(long status, const std::string& body) {
  // Uses the service's error.message when the body is an object that carries one; otherwise falls
  // back to the status code.
  json j = codec::parse(body);
  if (j.is_object()) {
    auto e = j.find("error");
    if (e != j.end() && e->is_object()) {
      auto m = e->find("message");
      if (m != e->end() && m->is_string()) return m->get<std::string>();
    }
  }
  return "Stripe error " + std::to_string(status);
}

Result<Checkout> create_checkout(Db& db, const std::string& currency,
                                 const std::string& description, double amount,
                                 const std::string& reference) {
  TRY_ASSIGN(PaymentConfig cfg, get_config(db));
  if (!cfg.enabled || blank(cfg.secret_key)) return fail(kNotSetUp);
  // Written as a negation so that NaN is refused along with zero and negative amounts.
  if (!(amount > 0)) return fail("Amount must be greater than zero.");
  int64_t unit_amount = cents(amount);
  std::string cur = suggestions::fold_case(currency);
  // "Payment" is only the name shown on the hosted page; the row keeps the description as given.
  std::string name = blank(description) ? "Payment" : description;
  std::string return_url(build::payment_return_url());

  std::string form;
  auto field = [&](std::string_view key, std::string_view value) {
    if (!form.empty()) form += '&';
    form += http::form_encode(key) + "=" + http::form_encode(value);
  };
  field("mode", "payment");
  field("success_url", return_url);
  field("cancel_url", return_url);
  field("line_items[0][quantity]", "1");
  field("line_items[0][price_data][currency]", cur);
  field("line_items[0][price_data][unit_amount]", std::to_string(unit_amount));
  field("line_items[0][price_data][product_data][name]", name);

  // The request runs outside db.with, so no database lock is held while it waits.
  TRY_ASSIGN(std::string body, call("/checkout/sessions", cfg.secret_key, &form));
  TRY_ASSIGN(json answer, read_json(body));
  Checkout out{text_member(answer, "id"), text_member(answer, "url")};
  // A session is recorded only once the service has returned both its id and its URL.
  if (out.session_id.empty() || out.url.empty()) return fail("Stripe did not return a checkout URL.");
  TRY(db.with([&](Conn& c) {
    return c.exec("INSERT INTO card_payments (session_id, amount, currency, description, "
                  "reference, url) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                  out.session_id, unit_amount, cur, description, reference, out.url);
  }));
  return out;
}

Result<std::string> check_status(Db& db, const std::string& session_id) {
  // The page's text must not choose what a request carrying the secret key asks for: only a
  // session this shop created is looked up, and its id stays one path segment.
  TRY_ASSIGN(PaymentConfig cfg, db.with([&](Conn& c) -> Result<PaymentConfig> {
               // The lookup and the configuration read happen in one db.with, before any request
               // is made.
               TRY_ASSIGN(auto known,
                          c.query_opt("SELECT 1 FROM card_payments WHERE session_id = ?1",
                                      [](const Row&) { return true; }, session_id));
               if (!known) return fail("Unknown card payment session.");
               return read_config(c);
             }));
  TRY_ASSIGN(std::string body,
             call("/checkout/sessions/" + http::percent_encode(session_id), cfg.secret_key,
                  nullptr));
  TRY_ASSIGN(json answer, read_json(body));
  std::string payment_status = text_member(answer, "payment_status");
  // Both statuses count as paid. The WHERE clause keeps an earlier paid_at from being overwritten.
  if (payment_status == "paid" || payment_status == "no_payment_required") {
    TRY(db.with([&](Conn& c) {
      return c.exec("UPDATE card_payments SET status = 'paid', paid_at = datetime('now') "
                    "WHERE session_id = ?1 AND status <> 'paid'",
                    session_id);
    }));
    return std::string("paid");
  }
  if (text_member(answer, "status") == "expired") {
    TRY(db.with([&](Conn& c) {
      // Only a pending session becomes canceled, so a paid row stays paid.
      return c.exec(
          "UPDATE card_payments SET status = 'canceled' WHERE session_id = ?1 AND status = "
          "'pending'",
          session_id);
    }));
    return std::string("canceled");
  }
  // Any other answer leaves the row untouched.
  return std::string("pending");
}

Status test_key(const std::string& secret_key) {
  if (blank(secret_key)) return fail("Enter your Stripe secret key first.");
  // Any 2xx answer to a GET of /balance counts as a working key; the body is ignored.
  TRY(call("/balance", secret_key, nullptr));
  return {};
}

Result<std::vector<Payment>> list(Db& db, int64_t limit) {
  return db.with([&](Conn& c) {
    return c.query(
        "SELECT id, session_id, amount, currency, description, reference, status, url, "
        "created_at, paid_at FROM card_payments ORDER BY id DESC LIMIT ?1",
        [](const Row& r) {
          // The column order matches Payment's fields, and the nullable columns map to optional
          // fields.
          return Payment{r.i64(0),       r.text(1),      r.i64(2),  r.text(3),
                         r.opt_text(4),  r.opt_text(5),  r.text(6), r.text(7),
                         r.text(8),      r.opt_text(9)};
        },
        limit);
  });
}

}  // namespace payments
}  // namespace corvane
