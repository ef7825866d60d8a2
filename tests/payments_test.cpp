// Card payments against a loopback HTTPS stand-in of the card-payment service, over TLS
// verified with the test CA; payment links over the messaging tests' mail server and SMS
// stand-in.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cmath>
#include <limits>

#include "build_config.hpp"
#include "notify_support.hpp"
#include "payments.hpp"

using corvane::json;
using corvane::test::MessagingShop;
using corvane::test::SmsPeer;
using corvane::test::TestCa;
namespace payments = corvane::payments;
namespace http = corvane::http;

namespace {

// Each CardShop saves this key, and the tests expect it back as the Bearer value of the
// Authorization header on every request to the service.
const std::string kKey = "sk_test_123";

// The service's reply of a checkout session.
json session_reply(const std::string& payment_status, const std::string& status,
                   int http_status = 200) {
  // Only payment_status and status vary. The id and url stay fixed, so a session can be stored
  // under any id, and the reply still drives its outcome through these two fields alone.
  json body = {{"id", "cs_1"}, {"object", "checkout.session"},
               {"payment_status", payment_status}, {"status", status},
               {"url", "https://checkout.test/c/pay/cs_1"}};
  // The reply is a script for the recording HTTPS peer: "status" is the HTTP code it answers with,
  // and "body" is the serialized JSON text.
  return {{"status", http_status}, {"body", body.dump()}};
}

// A loopback port with nothing listening on it.
int closed_port() {
  // The address is zeroed, so port 0 lets the kernel pick a free loopback port. getsockname then
  // reads that port back, and close leaves it with no listener, so connecting to it is refused.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// The messaging shop with the card-payment service's stand-in, card payments switched on.
struct CardShop : MessagingShop {
  // The helpers and tests reach the service's recorded requests and scripted replies through this
  // member.
  SmsPeer card;  // the same recording HTTPS stand-in, answering as the card-payment service

  CardShop() {
    // The base URL ends in "/v1", so the tests expect request paths such as "/v1/balance" and
    // "/v1/checkout/sessions". The second field is the CA file used to verify the peer's TLS
    // certificate.
    payments::set_service({card.base() + "/v1", TestCa::get().ca.string()});
    // This queued open-session reply answers a status read that a test does not script itself.
    // That read then reports "pending".
    card.replies(json::array({session_reply("unpaid", "open")}));
    // From here on, card payments are enabled with kKey. Tests that need another configuration
    // overwrite it through the same command or the settings table.
    ok("save_payment_config", {{"config", {{"enabled", true}, {"secret_key", kKey}}}});
  }

  // A session as create_checkout stores it.
  void session(const std::string& id, int64_t cents, const std::string& reference,
               const std::string& status = "pending") {
    // The amount is in cents and the currency is lower case, matching what create_checkout stores.
    // The url is built from the id, so send_payment_link can match it.
    sql("INSERT INTO card_payments (session_id, amount, currency, description, reference, "
        "status, url) VALUES ('" + id + "', " + std::to_string(cents) + ", 'usd', '', '" +
        reference + "', '" + status + "', 'https://checkout.test/c/pay/" + id + "')");
  }
  // columns is any SQL expression, so one call can join several fields with '|' into a single
  // comparable string.
  std::string row(const std::string& id, const std::string& columns) {
    return value("SELECT " + columns + " FROM card_payments WHERE session_id = '" + id + "'");
  }
  // Each invoice gets the number 1000 plus the current document count, which keeps numbers
  // distinct. The invoice belongs to customer 1, and its subtotal equals its total.
  int64_t invoice(double total, const std::string& status = "sent") {
    sql("INSERT INTO documents (kind, number, customer_id, status, subtotal, total) VALUES "
        "('invoice', 1000 + (SELECT COUNT(*) FROM documents), 1, '" + status + "', " +
        std::to_string(total) + ", " + std::to_string(total) + ")");
    // The new row has the highest id, so MAX(id) returns the invoice just inserted.
    return std::stoll(value("SELECT MAX(id) FROM documents"));
  }
  // Sessions whose reference has this form belong to that invoice and are booked on it when it is
  // reconciled. Sessions with "pos-sale" never are.
  std::string ref(int64_t invoice_id) { return "invoice:" + std::to_string(invoice_id); }
  // Returns the amount booked by this call, in currency units, not cents.
  json reconcile(int64_t invoice_id) {
    return ok("reconcile_document_payments", {{"documentId", invoice_id}});
  }
  // Lists the card payments booked on the invoice as space-separated amounts, in insertion order.
  // An invoice with none gives an empty string.
  std::string card_payments_of(int64_t invoice_id) {
    return value("SELECT COALESCE(group_concat(amount, ' '), '') FROM (SELECT amount FROM "
                 "document_payments WHERE method = 'card' AND document_id = " +
                 std::to_string(invoice_id) + " ORDER BY id)");
  }
  // The amount is in currency units, and the reference is always "pos-sale", so these checkouts
  // never belong to an invoice.
  json checkout(double amount, const std::string& currency = "USD",
                const std::string& description = "Screen repair") {
    return {{"amount", amount}, {"currency", currency}, {"description", description},
            {"reference", "pos-sale"}};
  }
};

TEST(PaymentConfig, StoredTextsReadAsTheirConfiguration) {
  CardShop shop;
  struct Case {
    const char* stored;  // null: no row
    bool enabled;
  } cases[] = {{nullptr, false},       {"{}", false},           {"not json", false},
               {"[true, \"k\"]", false}, {"{\"enabled\":1}", false}, {"{\"enabled\":true}", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no row");
    shop.sql("DELETE FROM settings WHERE key = 'pay.config'");
    // The text is inserted raw through a bound parameter, so malformed and non-object JSON reach
    // the configuration reader unchanged.
    if (c.stored)
      shop.db().with([&](corvane::Conn& conn) {
        return conn.exec("INSERT INTO settings (key, value) VALUES ('pay.config', ?1)",
                         std::string(c.stored));
      });
    // Only a JSON object whose "enabled" is boolean true turns payments on. The integer 1, an
    // array and unparsable text all read as off.
    EXPECT_EQ(shop.ok("payment_enabled"), c.enabled);
    // The reply never carries the key itself. secret_key_set is false here because none of these
    // texts holds one.
    EXPECT_EQ(shop.ok("get_payment_config"),
              json({{"enabled", c.enabled}, {"secret_key", ""}, {"secret_key_set", false}}));
    // No key is ever built in: without one nothing is sent.
    EXPECT_EQ(shop.err("create_checkout", shop.checkout(10)),
              "Card payments aren't set up (Settings → Card payments).");
  }
  // None of the refused checkouts in the loop reached the service.
  EXPECT_TRUE(shop.card.requests().empty());
}

TEST(PaymentConfig, TheKeyIsKeptNeverShownAndTested) {
  CardShop shop;
  auto stored = [&] { return shop.value("SELECT value FROM settings WHERE key = 'pay.config'"); };
  // The stored setting is the saved configuration as compact JSON, key included.
  EXPECT_EQ(stored(), "{\"enabled\":true,\"secret_key\":\"sk_test_123\"}");
  EXPECT_EQ(shop.ok("get_payment_config"),
            json({{"enabled", true}, {"secret_key", ""}, {"secret_key_set", true}}));

  // An empty or missing key keeps the stored one.
  shop.ok("save_payment_config", {{"config", {{"enabled", false}, {"secret_key", ""}}}});
  // An empty config object is accepted. The stored key survives both this save and the previous
  // one with an empty key.
  shop.ok("save_payment_config", {{"config", json::object()}});
  EXPECT_EQ(stored(), "{\"enabled\":false,\"secret_key\":\"sk_test_123\"}");

  // The key becomes a request header: a line break would start a header of its own.
  for (const char* bad : {"sk_test\r\nX-Evil: 1", "sk\ttest", "sk\x7f"}) {
    // CR/LF, tab and DEL are all refused, so none of them can reach the Authorization header.
    EXPECT_EQ(shop.err("save_payment_config",
                       {{"config", {{"enabled", true}, {"secret_key", bad}}}}),
              "The secret key can't contain control characters.");
  }
  EXPECT_EQ(stored(), "{\"enabled\":false,\"secret_key\":\"sk_test_123\"}");

  // The replies are used in order: the first test_payment_key call gets 200 and passes, and the
  // second gets 401 and fails with the service's error message.
  shop.card.replies({{{"status", 200}, {"body", "{\"object\":\"balance\"}"}},
                     {{"status", 401},
                      {"body", "{\"error\":{\"message\":\"Invalid API Key provided: sk_test_***\"}}"}}});
  shop.ok("test_payment_key");
  // On a 4xx, the error text is taken from error.message in the reply body.
  EXPECT_EQ(shop.err("test_payment_key"), "Invalid API Key provided: sk_test_***");
  auto reqs = shop.card.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0]["method"], "GET");
  EXPECT_EQ(reqs[0]["path"], "/v1/balance");
  EXPECT_EQ(reqs[0]["headers"]["Authorization"], "Bearer sk_test_123");

  // A key of spaces is stored, but it counts as no key. Neither the key test nor a checkout sends
  // anything.
  shop.ok("save_payment_config", {{"config", {{"enabled", true}, {"secret_key", "   "}}}});
  EXPECT_EQ(shop.err("test_payment_key"), "Enter your Stripe secret key first.");
  EXPECT_EQ(shop.err("create_checkout", shop.checkout(10)),
            "Card payments aren't set up (Settings → Card payments).");
  // Still only the two key-test requests: both refusals above failed before any network call.
  EXPECT_EQ(shop.card.requests().size(), 2u);
}

TEST(PaymentCommands, AccessRules) {
  CardShop shop;
  shop.session("cs_1", 1000, "pos-sale");
  int64_t inv = shop.invoice(10);
  const std::string owner = "This action requires an Owner sign-in.";
  json pos_off = {{"pos", false}};
  json link = {{"channel", "sms"}, {"recipient", "+15550101"},
               {"url", "https://checkout.test/c/pay/cs_1"}};
  // Each case lists the role, the permission overrides, the command, the arguments and the
  // expected error, where an empty string means the call is allowed. Configuration commands need
  // the owner, payment_enabled only needs a sign-in, and the other payment commands need pos.
  // Reconciling follows the invoices permission instead.
  corvane::test::RepairShop::AccessCase cases[] = {
      {"manager", {}, "get_payment_config", {}, owner},
      {"manager", {}, "save_payment_config", {{"config", json::object()}}, owner},
      {"manager", {}, "test_payment_key", {}, owner},
      {nullptr, {}, "payment_enabled", {}, "Not signed in."},
      {"cashier", pos_off, "payment_enabled", {}, ""},
      {"cashier", pos_off, "create_checkout", shop.checkout(10), "You don't have access to pos."},
      {"cashier", pos_off, "check_payment", {{"sessionId", "cs_1"}}, "You don't have access to pos."},
      {"cashier", pos_off, "list_payments", {{"limit", nullptr}}, "You don't have access to pos."},
      {"cashier", pos_off, "send_payment_link", link, "You don't have access to pos."},
      {"cashier", {{"invoices", false}}, "reconcile_document_payments", {{"documentId", inv}},
       "You don't have access to invoices."},
      {"cashier", pos_off, "reconcile_document_payments", {{"documentId", inv}}, ""},
  };
  for (const auto& c : cases) shop.expect_access(c);
  // No access case calls the service. Even the allowed reconcile sends nothing, because cs_1
  // carries "pos-sale" and not this invoice's reference.
  EXPECT_TRUE(shop.card.requests().empty());
}

TEST(Cents, TimesAHundredHalvesAwayFromZeroSaturated) {
  struct Case {
    double amount;
    int64_t cents;
  } cases[] = {{19.99, 1999},
               {1.005, 100},  // the product is just under 100.5
               {0.125, 13},
               {-0.125, -13},
               {1e300, std::numeric_limits<int64_t>::max()},
               {-1e300, std::numeric_limits<int64_t>::min()},
               {std::nan(""), 0}};
  // For example, 0.125 gives 12.5, which rounds away from zero to 13, and -0.125 gives -13. Values
  // outside the int64 range clamp to its ends, and NaN gives 0.
  for (const auto& c : cases) EXPECT_EQ(payments::cents(c.amount), c.cents) << c.amount;
}

TEST(FormEncoding, FollowsTheFormSerializer) {
  // Letters, digits, '*', '-', '.' and '_' pass unchanged and a space becomes '+'. '~', brackets,
  // '/', '&', '=', '+' and each UTF-8 byte are percent-escaped.
  EXPECT_EQ(http::form_encode("a b*-._~[0]/&=+é"), "a+b*-._%7E%5B0%5D%2F%26%3D%2B%C3%A9");
}

TEST(CreateCheckout, TheExactRequestAndTheStoredSession) {
  CardShop shop;
  // The reply carries only id and url, which is all that create_checkout needs from the service.
  shop.card.replies({{{"status", 200},
                      {"body", json({{"id", "cs_test_a1"},
                                     {"url", "https://checkout.test/c/pay/cs_test_a1"}})
                                   .dump()}}});
  json r = shop.ok("create_checkout", {{"amount", 19.99},
                                       {"currency", "USD"},
                                       {"description", "Screen & glass [front]"},
                                       {"reference", "invoice:7"}});
  // The command answers with the service's session id and checkout URL.
  EXPECT_EQ(r, json({{"session_id", "cs_test_a1"},
                     {"url", "https://checkout.test/c/pay/cs_test_a1"}}));
  auto reqs = shop.card.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0]["method"], "POST");
  EXPECT_EQ(reqs[0]["path"], "/v1/checkout/sessions");
  EXPECT_EQ(reqs[0]["headers"]["Authorization"], "Bearer sk_test_123");
  EXPECT_EQ(reqs[0]["headers"]["Content-Type"], "application/x-www-form-urlencoded");
  // The success and cancel URLs are both the build's payment return URL, form-encoded like every
  // other value.
  std::string ret = http::form_encode(corvane::build::payment_return_url());
  // The field order is fixed: mode, the two URLs, then the single line item. The currency is
  // lower-cased, unit_amount is cents(19.99) = 1999, and the description becomes the product name.
  EXPECT_EQ(reqs[0]["body"],
            "mode=payment&success_url=" + ret + "&cancel_url=" + ret +
                "&line_items%5B0%5D%5Bquantity%5D=1"
                "&line_items%5B0%5D%5Bprice_data%5D%5Bcurrency%5D=usd"
                "&line_items%5B0%5D%5Bprice_data%5D%5Bunit_amount%5D=1999"
                "&line_items%5B0%5D%5Bprice_data%5D%5Bproduct_data%5D%5Bname%5D="
                "Screen+%26+glass+%5Bfront%5D");
  // The row keeps the amount in cents, the lower-cased currency, the description exactly as given
  // and the reference. It starts as pending with the URL from the reply.
  EXPECT_EQ(shop.row("cs_test_a1", "amount || '|' || currency || '|' || description || '|' || "
                                   "reference || '|' || status || '|' || url"),
            "1999|usd|Screen & glass [front]|invoice:7|pending|"
            "https://checkout.test/c/pay/cs_test_a1");
}

TEST(CreateCheckout, AmountsNamesAndRefusals) {
  CardShop shop;
  auto answer = [&](const std::string& id) {
    shop.card.replies({{{"status", 200},
                        {"body", json({{"id", id}, {"url", "https://checkout.test/" + id}}).dump()}}});
  };
  // A blank description is sent as "Payment" and stored as it came.
  answer("cs_a");
  // 1.005 becomes 100 cents, because 1.005 × 100 falls just short of the halfway point.
  shop.ok("create_checkout", shop.checkout(1.005, "EUR", "   "));
  std::string body = shop.card.requests().back()["body"];
  EXPECT_TRUE(body.ends_with("currency%5D=eur&line_items%5B0%5D%5Bprice_data%5D%5Bunit_amount%5D="
                             "100&line_items%5B0%5D%5Bprice_data%5D%5Bproduct_data%5D%5Bname%5D="
                             "Payment"))
      << body;
  EXPECT_EQ(shop.row("cs_a", "amount || '|' || currency || '|' || description || '|'"),
            "100|eur|   |");

  // Zero and negative amounts are refused before any request is sent, so the count below stays at
  // the single cs_a request.
  for (double bad : {0.0, -5.0})
    EXPECT_EQ(shop.err("create_checkout", shop.checkout(bad)), "Amount must be greater than zero.");
  EXPECT_EQ(shop.card.requests().size(), 1u);

  // Each reply that create_checkout can't use, paired with the start of the error it produces.
  struct Case {
    json reply;
    std::string error;  // a prefix of the error text
  } cases[] = {
      {{{"status", 200}, {"body", "{\"id\":\"cs_b\"}"}}, "Stripe did not return a checkout URL."},
      {{{"status", 200}, {"body", "{\"id\":7,\"url\":\"https://x\"}"}},
       "Stripe did not return a checkout URL."},
      {{{"status", 200}, {"body", "<html>ok</html>"}}, "[json.exception.parse_error"},
      {{{"status", 400},
        {"body", "{\"error\":{\"message\":\"Invalid currency: usdx\",\"type\":\"invalid_request_error\"}}"}},
       "Invalid currency: usdx"},
      {{{"status", 402}, {"body", ""}}, "Stripe error 402"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    shop.card.replies(json::array({c.reply}));
    std::string e = shop.err("create_checkout", shop.checkout(5));
    EXPECT_TRUE(e.starts_with(c.error)) << e;
  }
  // Only cs_a was stored: refused and failed checkouts leave no row.
  EXPECT_EQ(shop.count("card_payments"), 1);
}

// Each peer reply (or failure) to a status read and what it makes of a pending session.
TEST(CheckPayment, PeerRepliesToOutcomes) {
  CardShop shop;
  int port = closed_port();
  struct Case {
    const char* name;
    json reply;       // null: the service is not reached
    std::string base;  // empty: the stand-in
    long timeout_s;
    std::string answer;  // the state, or a fragment of the error text
    bool failure;
    std::string status_after;
    // The status the session has in the database before it is checked.
    std::string start = "pending";
  } cases[] = {
      {"paid", session_reply("paid", "complete"), "", 30, "paid", false, "paid"},
      {"no payment required", session_reply("no_payment_required", "complete"), "", 30, "paid",
       false, "paid"},
      {"paid after it expired here", session_reply("paid", "complete"), "", 30, "paid", false,
       "paid", "canceled"},
      {"expired", session_reply("unpaid", "expired"), "", 30, "canceled", false, "canceled"},
      {"open", session_reply("unpaid", "open"), "", 30, "pending", false, "pending"},
      {"a 4xx error object",
       {{"status", 404},
        {"body", "{\"error\":{\"message\":\"No such checkout.session: 'cs_x'\"}}"}},
       "", 30, "No such checkout.session: 'cs_x'", true, "pending"},
      {"a 500 with HTML", {{"status", 500}, {"body", "<html><h1>Oops</h1></html>"}}, "", 30,
       "Stripe error 500", true, "pending"},
      {"a redirect is not followed",
       {{"status", 302}, {"body", ""}, {"location", "/v1/balance"}}, "", 30, "Stripe error 302",
       true, "pending"},
      {"a refused connection", nullptr, "https://localhost:" + std::to_string(port) + "/v1", 30,
       "connect", true, "pending"},
      {"a stalled peer", {{"status", 200}, {"body", "{}"}, {"delay", 5}}, "", 1, "timed out",
       true, "pending"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses its own session id, so its outcome can't affect the next case's row.
    std::string id = "cs_" + std::to_string(++n);
    shop.session(id, 1000, "pos-sale", c.start);
    if (!c.reply.is_null()) shop.card.replies(json::array({c.reply}));
    // The service is reset on every case, because the base URL and the timeout in seconds (third
    // field) vary. The stalled case gives up after 1 s while the peer delays 5 s.
    payments::set_service({c.base.empty() ? shop.card.base() + "/v1" : c.base,
                           TestCa::get().ca.string(), c.timeout_s});
    size_t before = shop.card.requests().size();
    // call returns ok and the raw body without asserting, so both successes and failures can be
    // checked against the case.
    auto r = shop.call("check_payment", {{"sessionId", id}});
    EXPECT_EQ(r.ok, !c.failure) << r.body;
    if (c.failure)
      EXPECT_NE(r.body.find(c.answer), std::string::npos) << r.body;
    else
      EXPECT_EQ(json::parse(r.body), c.answer);
    EXPECT_EQ(shop.row(id, "status"), c.status_after);
    // paid_at is set exactly when the session ends paid. Failures and non-paid outcomes leave it
    // empty.
    EXPECT_EQ(shop.row(id, "paid_at IS NOT NULL"), c.status_after == "paid" ? "1" : "0");
    // Every case that reaches the peer makes exactly one request. The 302 is not followed to its
    // Location, and the refused connection never reaches the peer.
    EXPECT_EQ(shop.card.requests().size() - before, c.reply.is_null() ? 0u : 1u);
  }
}

TEST(CheckPayment, OnlyStoredSessionsAreAskedForAndTheIdStaysOneSegment) {
  CardShop shop;
  // A session id that is not stored is refused before any request.
  EXPECT_EQ(shop.err("check_payment", {{"sessionId", "cs_unknown"}}), "Unknown card payment session.");
  EXPECT_TRUE(shop.card.requests().empty());

  shop.session("cs_1/../../balance?x=1", 1000, "pos-sale");
  // A paid session stays paid whatever the service says later.
  shop.session("cs_paid", 1000, "pos-sale", "paid");
  // The stored id is percent-escaped as a single path segment, so its '/' and '?' can't change the
  // requested path. The answer "pending" comes from the reply queued by the CardShop constructor.
  EXPECT_EQ(shop.ok("check_payment", {{"sessionId", "cs_1/../../balance?x=1"}}), "pending");
  shop.card.replies(json::array({session_reply("unpaid", "expired")}));
  // The command reports the service's answer, but a row that is already paid is never written
  // back.
  EXPECT_EQ(shop.ok("check_payment", {{"sessionId", "cs_paid"}}), "canceled");
  EXPECT_EQ(shop.row("cs_paid", "status"), "paid");
  auto reqs = shop.card.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0]["method"], "GET");
  EXPECT_EQ(reqs[0]["path"], "/v1/checkout/sessions/cs_1%2F..%2F..%2Fbalance%3Fx%3D1");
  EXPECT_EQ(reqs[0]["headers"]["Authorization"], "Bearer sk_test_123");
}

TEST(ListPayments, NewestFirstWithTheLimit) {
  CardShop shop;
  // Session i has an amount of i cents and row id i.
  for (int i = 1; i <= 105; ++i) shop.session("cs_" + std::to_string(i), i, "pos-sale");
  json all = shop.ok("list_payments", {{"limit", nullptr}});
  // A null limit returns the 100 newest sessions, ordered by descending id.
  ASSERT_EQ(all.size(), 100u);
  EXPECT_EQ(all[0]["session_id"], "cs_105");
  // created_at is copied from the result itself, because the database sets it at insert time.
  EXPECT_EQ(all[0], json({{"id", 105},
                          {"session_id", "cs_105"},
                          {"amount", 105},
                          {"currency", "usd"},
                          {"description", ""},
                          {"reference", "pos-sale"},
                          {"status", "pending"},
                          {"url", "https://checkout.test/c/pay/cs_105"},
                          {"created_at", all[0]["created_at"]},
                          {"paid_at", nullptr}}));
  // A negative limit removes the cap and returns all 105 sessions.
  EXPECT_EQ(shop.ok("list_payments", {{"limit", -1}}).size(), 105u);
  EXPECT_EQ(shop.ok("list_payments", {{"limit", 2}}).size(), 2u);
}

TEST(Reconcile, OnePendingSessionIsRefreshedAndBookedOnce) {
  CardShop shop;
  int64_t inv = shop.invoice(40);
  shop.session("cs_a", 4000, shop.ref(inv));
  shop.card.replies(json::array({session_reply("paid", "complete")}));
  // The pending session is refreshed first (one request). Its 4000 cents are then booked as a 40.0
  // payment, and the invoice becomes fully paid.
  EXPECT_EQ(shop.reconcile(inv), 40.0);
  EXPECT_EQ(shop.card_payments_of(inv), "40.0");
  EXPECT_EQ(shop.value("SELECT status || ' ' || amount_paid FROM documents WHERE id = " +
                       std::to_string(inv)),
            "paid 40.0");
  // reconciled_at marks the session as booked, so a later reconcile skips it.
  EXPECT_EQ(shop.row("cs_a", "status || ' ' || (reconciled_at IS NOT NULL)"), "paid 1");
  // One audit entry records the total booked, written with two decimals.
  EXPECT_EQ(shop.value("SELECT action || '|' || entity || '|' || entity_id || '|' || detail "
                       "FROM audit_log"),
            "reconcile_payment|document|" + std::to_string(inv) + "|40.00 card payment reconciled");

  // Nothing is left to book: no request, no payment, no audit entry.
  size_t requests = shop.card.requests().size();
  // The booked session is not even refreshed again, so the count of requests stays the same.
  EXPECT_EQ(shop.reconcile(inv), 0.0);
  EXPECT_EQ(shop.card.requests().size(), requests);
  EXPECT_EQ(shop.card_payments_of(inv), "40.0");
  EXPECT_EQ(shop.count("audit_log"), 1);
}

TEST(Reconcile, TwoPaidSessionsBookInOneGoButNeverBeyondTheTotal) {
  struct Case {
    const char* name;
    double total;
    // Session amounts in cents, booked in order up to the invoice total.
    int64_t first, second;  // cents
    double booked;
    std::string payments;       // card payments on the invoice
    std::string second_booked;  // reconciled_at set on the second session
    std::string status;
    std::string audit;
  } cases[] = {
      {"both fit", 30, 1000, 1550, 25.5, "10.0 15.5", "1", "partial",
       "25.50 card payment reconciled"},
      {"paid twice", 40, 4000, 4000, 40, "40.0", "0", "paid", "40.00 card payment reconciled"},
      {"the second only in part", 40, 3000, 3000, 40, "30.0 10.0", "1", "paid",
       "40.00 card payment reconciled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardShop shop;
    int64_t inv = shop.invoice(c.total);
    shop.session("cs_1", c.first, shop.ref(inv), "paid");
    shop.session("cs_2", c.second, shop.ref(inv), "paid");
    // Both sessions are already paid, so they are booked without any request to the service.
    EXPECT_EQ(shop.reconcile(inv), c.booked);
    EXPECT_EQ(shop.card_payments_of(inv), c.payments);
    EXPECT_EQ(shop.row("cs_1", "reconciled_at IS NOT NULL"), "1");
    // A session is marked reconciled once any part of it is booked, even a part.
    EXPECT_EQ(shop.row("cs_2", "reconciled_at IS NOT NULL"), c.second_booked);
    EXPECT_EQ(shop.value("SELECT status FROM documents WHERE id = " + std::to_string(inv)),
              c.status);
    EXPECT_EQ(shop.value("SELECT detail FROM audit_log"), c.audit);
    // A session the invoice could not take stays paid and unbooked in the list, for a refund.
    EXPECT_EQ(shop.reconcile(inv), 0.0);
    EXPECT_EQ(shop.card_payments_of(inv), c.payments);
    json list = shop.ok("list_payments", {{"limit", nullptr}});
    ASSERT_EQ(list.size(), 2u);
    // Paid sessions stay listed as paid whether or not their amount was booked.
    EXPECT_EQ(list[0]["status"], "paid");
    EXPECT_TRUE(shop.card.requests().empty());
  }
}

TEST(Reconcile, RefusalsAndFailuresBookNothingOrWhatIsPaid) {
  CardShop shop;
  // A void invoice refuses the payment: nothing stays booked.
  int64_t voided = shop.invoice(40, "void");
  shop.session("cs_v1", 1000, shop.ref(voided), "paid");
  shop.session("cs_v2", 1000, shop.ref(voided), "paid");
  // The refusal undoes the whole reconcile: neither session is booked, and neither is marked.
  EXPECT_EQ(shop.err("reconcile_document_payments", {{"documentId", voided}}), "invoice is void");
  EXPECT_EQ(shop.count("document_payments"), 0);
  EXPECT_EQ(shop.row("cs_v1", "reconciled_at IS NULL"), "1");

  // A refresh that fails leaves its session pending; what is already paid is booked.
  int64_t inv = shop.invoice(40);
  shop.session("cs_p", 1000, shop.ref(inv), "paid");
  shop.session("cs_q", 2000, shop.ref(inv));
  shop.card.replies({{{"status", 500}, {"body", "down"}}});
  // The failed refresh of cs_q is not reported as an error. Only cs_p's 1000 cents (10.0) is
  // booked.
  EXPECT_EQ(shop.reconcile(inv), 10.0);
  EXPECT_EQ(shop.row("cs_q", "status"), "pending");

  // Sessions of the point of sale are never booked on an invoice.
  int64_t other = shop.invoice(40);
  shop.session("cs_pos", 1000, "pos-sale", "paid");
  // This invoice has no sessions with its reference, so the "pos-sale" session is neither
  // refreshed nor booked.
  EXPECT_EQ(shop.reconcile(other), 0.0);
  EXPECT_EQ(shop.row("cs_pos", "reconciled_at IS NULL"), "1");
  // The single booked payment is still cs_p's, from earlier.
  EXPECT_EQ(shop.count("document_payments"), 1);
}

TEST(PaymentLinks, GoOutByEmailAndSmsOnlyForOpenSessions) {
  CardShop shop;
  // Both channels must be enabled for the two sends below to succeed.
  shop.configure({{"email_enabled", true}, {"sms_enabled", true}});
  shop.session("cs_1", 1000, "pos-sale");
  std::string url = "https://checkout.test/c/pay/cs_1";
  // The same text is the email body and the SMS body. It starts with the shop's name and ends with
  // the session's stored url.
  const std::string text = "Fix-It Corner: tap to pay securely — " + url;

  shop.ok("send_payment_link", {{"channel", "email"}, {"recipient", "jane@example.com"}, {"url", url}});
  auto mail = shop.smtp.messages();
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0]["rcpt_tos"], json::array({"jane@example.com"}));
  std::string raw = mail[0]["data"];
  std::string subject = corvane::test::header(raw, "Subject");
  ASSERT_TRUE(subject.starts_with("=?UTF-8?B?") && subject.ends_with("?=")) << subject;
  // The subject is RFC 2047 base64 UTF-8: 10 characters cut "=?UTF-8?B?" from the front and 12 in
  // total also cut the trailing "?=".
  EXPECT_EQ(corvane::test::base64_decode(subject.substr(10, subject.size() - 12)),
            "Payment request — Fix-It Corner");
  EXPECT_EQ(corvane::test::body_of(raw), text);

  shop.ok("send_payment_link", {{"channel", "sms"}, {"recipient", "+15550101"}, {"url", url}});
  auto sms = shop.sms.requests();
  ASSERT_EQ(sms.size(), 1u);
  // The SMS request is form-encoded with To, From and Body. The body text is percent-encoded, so
  // the '+' of the number becomes %2B.
  EXPECT_EQ(sms[0]["body"], "To=%2B15550101&From=%2B15550100&Body=" + http::percent_encode(text));

  // Only the page of an open session of this shop: never any link a caller makes up.
  shop.session("cs_done", 1000, "pos-sale", "paid");
  struct Case {
    const char* channel;
    std::string url;
    std::string error;
  } cases[] = {
      {"fax", url, "unknown channel"},
      {"sms", "https://evil.test/pay", "This link is not the payment page of an open card payment."},
      {"sms", "https://checkout.test/c/pay/cs_done",
       "This link is not the payment page of an open card payment."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(shop.err("send_payment_link",
                       {{"channel", c.channel}, {"recipient", "+15550101"}, {"url", c.url}}),
              c.error);
  }
  // With email turned off, sending by email fails before anything is sent.
  shop.configure({{"email_enabled", false}});
  EXPECT_EQ(shop.err("send_payment_link",
                     {{"channel", "email"}, {"recipient", "jane@example.com"}, {"url", url}}),
            "email not configured");
  // The refused sends added no mail and no SMS.
  EXPECT_EQ(shop.smtp.messages().size(), 1u);
  EXPECT_EQ(shop.sms.requests().size(), 1u);
  // Payment links leave no rows in messages, whether they were sent or refused.
  EXPECT_EQ(shop.count("messages"), 0);
}

}  // namespace
