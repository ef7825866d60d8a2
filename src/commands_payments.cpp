// The commands of card payments: configuration, checkout sessions, reconciliation onto
// invoices and payment links.
#include <cstdio>

#include "audit.hpp"
#include "commands.hpp"
#include "payments.hpp"

namespace corvane {
namespace commands {
namespace {

Result<PaymentConfigView> get_payment_config(AppState& s) {
  TRY(require_owner(s.session));
  TRY_ASSIGN(PaymentConfig c, payments::get_config(s.database()));
  // The secret key never leaves this command. The page learns only whether a non-empty key is
  // stored.
  return PaymentConfigView{c.enabled, !c.secret_key.empty()};
}

Result<void> save_payment_config(AppState& s, PaymentConfig config) {
  TRY(require_owner(s.session));
  return payments::save_config(s.database(), config);
}

Result<void> test_payment_key(AppState& s) {
  TRY(require_owner(s.session));
  // The key tested is the one already stored, not one from the page. A new key has to be saved
  // before it can be tested.
  TRY_ASSIGN(PaymentConfig c, payments::get_config(s.database()));
  return payments::test_key(c.secret_key);
}

Result<bool> payment_enabled(AppState& s) {
  TRY(s.session.require_signed_in());
  TRY_ASSIGN(PaymentConfig c, payments::get_config(s.database()));
  // Any signed-in employee can ask this, with no area needed.
  return c.enabled;
}

Result<Checkout> create_checkout(AppState& s, double amount, std::string currency,
                                 std::string description, std::string reference) {
  TRY(s.session.require_area("pos"));
  // The page sends amount first, but payments::create_checkout takes currency, description, amount
  // and then reference. Keep this order when editing either side.
  return payments::create_checkout(s.database(), currency, description, amount, reference);
}

Result<std::string> check_payment(AppState& s, std::string session_id) {
  TRY(s.session.require_area("pos"));
  return payments::check_status(s.database(), session_id);
}

Result<std::vector<Payment>> list_payments(AppState& s, std::optional<int64_t> limit) {
  TRY(s.session.require_area("pos"));
  // The limit defaults to 100 when the page leaves it unset.
  return payments::list(s.database(), limit.value_or(100));
}

Result<double> reconcile_document_payments(AppState& s, int64_t document_id) {
  // The area comes from the stored document's kind, so a quote needs "quotes" and anything else
  // needs "invoices".
  TRY(require_document_area(s, document_id));
  // The reference is built from the document id; for example, document 42 gives "invoice:42".
  TRY_ASSIGN(double amount, payments::reconcile_reference(
                                s.database(), "invoice:" + std::to_string(document_id),
                                document_id));
  // When nothing was reconciled, no audit record is written. An amount of 12.5 is recorded with
  // the detail "12.50 card payment reconciled".
  if (amount > 0) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "%.2f card payment reconciled", amount);
    audit::record(s, "reconcile_payment", "document", document_id, detail);
  }
  return amount;
}

Result<void> send_payment_link(AppState& s, std::string channel, std::string recipient,
                               std::string url) {
  TRY(s.session.require_area("pos"));
  return payments::send_link(s.database(), channel, recipient, url);
}

}  // namespace
}  // namespace commands

// Each name list follows the function's parameters after AppState, in order.
std::vector<Command> payment_commands() {
  using namespace commands;
  return {
      command("get_payment_config", &get_payment_config),
      command("save_payment_config", &save_payment_config, "config"),
      command("test_payment_key", &test_payment_key),
      command("payment_enabled", &payment_enabled),
      command("create_checkout", &create_checkout, "amount", "currency", "description",
              "reference"),
      command("check_payment", &check_payment, "sessionId"),
      command("list_payments", &list_payments, "limit"),
      command("reconcile_document_payments", &reconcile_document_payments, "documentId"),
      command("send_payment_link", &send_payment_link, "channel", "recipient", "url"),
  };
}

}  // namespace corvane
