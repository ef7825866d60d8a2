#pragma once
// Card payments through the shop's own account at the card-payment service's hosted checkout:
// the configuration, the sessions and their requests (payments.cpp), and the booking of paid
// sessions on invoices and the payment links (payments_reconcile.cpp). Card numbers never reach
// the program; the secret key never leaves the back end.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "build_config.hpp"
#include "db.hpp"
#include "http_client.hpp"
#include "json.hpp"

namespace corvane {

// Stored as compact JSON under "pay.config"; a missing member takes its default.
struct PaymentConfig {
  bool enabled = false;
  std::string secret_key;
};
void decode_into(const json& j, PaymentConfig& c);

// What the owner's settings card is shown: never the key, only whether one is stored.
struct PaymentConfigView {
  bool enabled = false;
  bool secret_key_set = false;
};
void to_json(ojson& j, const PaymentConfigView& v);

struct Checkout {
  std::string session_id;
  std::string url;
};
void to_json(ojson& j, const Checkout& c);

struct Payment {
  int64_t id = 0;
  std::string session_id;
  int64_t amount = 0;  // cents
  std::string currency;
  std::optional<std::string> description;
  std::optional<std::string> reference;
  std::string status;
  std::string url;
  std::string created_at;
  std::optional<std::string> paid_at;
};
void to_json(ojson& j, const Payment& p);

namespace payments {

inline constexpr const char* kConfigKey = "pay.config";
inline constexpr const char* kNotSetUp = "Card payments aren't set up (Settings → Card payments).";

// Where the requests go: program configuration, not a user setting. Release builds keep the
// built-in values; tests and automation builds point them at a loopback stand-in.
struct Service {
  std::string api_base{build::payment_api_base()};  // HTTPS, up to the version segment
  std::string ca_file;                               // empty: the system's trust store
  long request_timeout_s = http::kRequestTimeoutS;
};
Service service();
void set_service(Service s);

// No row or an unreadable text gives the default (disabled, no key); other database errors
// are returned.
Result<PaymentConfig> get_config(Db& db);
// An empty key keeps the stored one; a key with control characters is refused, since it
// becomes a request header.
Status save_config(Db& db, const PaymentConfig& config);

// Times 100 as the double comes out, halves away from zero, saturated to 64 bits; NaN gives 0.
int64_t cents(double amount);

Result<Checkout> create_checkout(Db& db, const std::string& currency,
                                 const std::string& description, double amount,
                                 const std::string& reference);
// "paid", "canceled" or "pending", recorded on the session's row. Only sessions this shop
// created are asked about.
Result<std::string> check_status(Db& db, const std::string& session_id);
Status test_key(const std::string& secret_key);
// Newest first, at most `limit` rows (a negative limit: all).
Result<std::vector<Payment>> list(Db& db, int64_t limit);
// The service's own message of a failed request, else "Stripe error <status>".
std::string stripe_err(long status, const std::string& body);

// Refreshes the reference's pending sessions, then books its paid, unbooked sessions on the
// invoice in one transaction, never beyond what the invoice still owes; the amount booked.
Result<double> reconcile_reference(Db& db, const std::string& reference, int64_t document_id);
// Sends the hosted page of an open session of this shop at once by "email" or "sms".
Status send_link(Db& db, const std::string& channel, const std::string& recipient,
                 const std::string& url);

}  // namespace payments
}  // namespace corvane
