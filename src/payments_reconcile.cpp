// Booking paid card sessions on their invoice, and sending a session's payment page to the
// customer by e-mail or SMS.
#include <algorithm>

#include "documents.hpp"
#include "money.hpp"
#include "notify.hpp"
#include "payments.hpp"

namespace corvane::payments {
namespace {

struct Unbooked {
  std::string session_id;
  int64_t cents = 0;
};

// What the invoice still owes, from the payments really stored. A missing or deleted document
// is the engine's no-row error.
Result<double> outstanding(Conn& c, int64_t document_id) {
  return c.query_one(
      "SELECT d.total, (SELECT COALESCE(SUM(p.amount), 0) FROM document_payments p "
      "WHERE p.document_id = d.id) FROM documents d WHERE d.id = ?1 AND d.deleted_at IS NULL",
      [](const Row& r) { return money::round_cents(r.f64(0) - money::round_cents(r.f64(1))); },
      document_id);
}

}  // namespace

Result<double> reconcile_reference(Db& db, const std::string& reference, int64_t document_id) {
  struct Counts {
    int64_t pending, unbooked;
  };
  TRY_ASSIGN(Counts counts, db.with([&](Conn& c) {
               return c.query_one(
                   "SELECT COALESCE(SUM(status = 'pending'), 0), "
                   "COALESCE(SUM(status = 'paid' AND reconciled_at IS NULL), 0) "
                   "FROM card_payments WHERE reference = ?1",
                   [](const Row& r) { return Counts{r.i64(0), r.i64(1)}; }, reference);
             }));
  if (counts.pending == 0 && counts.unbooked == 0) return 0.0;

  if (counts.pending > 0) {
    TRY_ASSIGN(auto pending, db.with([&](Conn& c) {
                 return c.query("SELECT session_id FROM card_payments "
                                "WHERE reference = ?1 AND status = 'pending' ORDER BY id",
                                [](const Row& r) { return r.text(0); }, reference);
               }));
    // Without the database lock; a session that cannot be asked about now stays pending and
    // is asked about again next time.
    for (const auto& id : pending) (void)check_status(db, id);
  }

  return db.with([&](Conn& c) -> Result<double> {
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY_ASSIGN(auto rows, c.query("SELECT session_id, amount FROM card_payments "
                                  "WHERE reference = ?1 AND status = 'paid' AND "
                                  "reconciled_at IS NULL ORDER BY id",
                                  [](const Row& r) { return Unbooked{r.text(0), r.i64(1)}; },
                                  reference));
    double sum = 0;
    for (const auto& row : rows) {
      // A customer may pay one invoice twice (a link and the counter): the invoice is never
      // booked beyond its total. What it does not take stays paid and unbooked, in the list of
      // card payments, for the owner to refund at the service.
      TRY_ASSIGN(double owed, outstanding(c, document_id));
      if (owed <= 0) continue;
      double amount = std::min(static_cast<double>(row.cents) / 100.0, owed);
      TRY(documents::record_payment_tx(c, document_id, "card", true, amount));
      TRY(c.exec("UPDATE card_payments SET reconciled_at = datetime('now') WHERE session_id = ?1",
                 row.session_id));
      sum += amount;
    }
    TRY(tx.commit());
    return money::round_cents(sum);
  });
}

Status send_link(Db& db, const std::string& channel, const std::string& recipient,
                 const std::string& url) {
  // The message goes out from the shop's own account, so it may only carry a payment page
  // this shop opened and that can still be paid.
  TRY_ASSIGN(auto open, db.with([&](Conn& c) {
               return c.query_opt(
                   "SELECT 1 FROM card_payments WHERE url = ?1 AND status = 'pending' LIMIT 1",
                   [](const Row&) { return true; }, url);
             }));
  if (!open) return fail("This link is not the payment page of an open card payment.");
  NotifyConfig cfg = notify::get_config(db);
  std::string shop = notify::shop_name(db);
  std::string message = shop + ": tap to pay securely — " + url;
  std::optional<std::string> failure;
  if (channel == "email") {
    failure = notify::send_email(cfg, recipient, "Payment request — " + shop, message);
  } else if (channel == "sms") {
    failure = notify::send_sms(cfg, recipient, message);
  } else {
    return fail("unknown channel");
  }
  if (failure) return fail(*failure);
  return {};
}

}  // namespace corvane::payments
