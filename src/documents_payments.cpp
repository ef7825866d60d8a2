// Invoice payments and the conversions of documents: quote to invoice, document to ticket.
#include "documents.hpp"
#include "documents_internal.hpp"
#include "money.hpp"
#include "tickets.hpp"

namespace corvane::documents {

// Books one payment on a live, non-void invoice, then rereads the sum of all stored payments to
// set amount_paid and the paid or partial status. It opens no transaction, so the caller's
// transaction must hold the insert and the update together.
Status record_payment_tx(Conn& c, int64_t id, const std::string& method, bool reconciling,
                         double amount) {
  struct Doc {
    std::string kind;
    double total;
    std::string status;
  };
  // A missing or soft-deleted document makes query_one fail, and that error is returned unchanged.
  TRY_ASSIGN(Doc doc,
             c.query_one("SELECT kind, total, status FROM documents "
                         "WHERE id = ?1 AND deleted_at IS NULL",
                         [](const Row& r) { return Doc{r.text(0), r.f64(1), r.text(2)}; }, id));
  if (doc.kind != "invoice") return fail("payments apply to invoices only");
  if (doc.status == "void") return fail("invoice is void");
  // Written as !(amount > 0) so that NaN is refused along with zero and negative amounts.
  if (!(amount > 0)) return fail("payment amount must be positive");
  double a = money::round_cents(amount);
  auto paid_sum = [&]() {
    return c.query_one(
        "SELECT COALESCE(SUM(amount), 0) FROM document_payments WHERE document_id = ?1",
        [](const Row& r) { return r.f64(0); }, id);
  };
  if (!reconciling) {
    // Against the stored payments, not amount_paid: they are what was really taken.
    TRY_ASSIGN(double paid, paid_sum());
    // Example: total 100.00 and stored payments 60.00 leave 40.00 outstanding. A payment of 40.00
    // passes, and 40.01 is refused because it exceeds 40.005; the half-cent margin only absorbs
    // float error.
    double outstanding = money::round_cents(doc.total - money::round_cents(paid));
    if (a > outstanding + 0.005) return fail("payment can't exceed the outstanding balance");
  }
  TRY(c.exec("INSERT INTO document_payments (document_id, method, amount) VALUES (?1, ?2, ?3)",
             id, method, a));
  // The sum is read again after the insert, not added to, so amount_paid always equals the stored
  // rows.
  TRY_ASSIGN(double sum, paid_sum());
  double new_paid = money::round_cents(sum);
  // A reconciling payment can push the paid sum above the total, which still reads as paid; the
  // tiny margin absorbs float error in the comparison.
  const char* status = doc.total <= new_paid + 0.000001 ? "paid" : "partial";
  TRY(c.exec("UPDATE documents SET amount_paid = ?2, status = ?3, updated_at = datetime('now') "
             "WHERE id = ?1",
             id, new_paid, status));
  return {};
}

// Runs the step with the balance check on, in its own transaction; a failed step returns before
// the commit.
Status record_payment(Db& db, int64_t id, const std::string& method, double amount) {
  return db.with([&](Conn& c) -> Status {
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY(record_payment_tx(c, id, method, false, amount));
    return tx.commit();
  });
}

// In one transaction, copies a live quote into a new draft invoice under the next invoice number,
// copies its lines in their original order, then marks the quote converted and links it to the
// invoice.
Result<int64_t> convert_quote_to_invoice(Db& db, int64_t quote_id) {
  return db.with([&](Conn& c) -> Result<int64_t> {
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    struct Quote {
      std::string kind;
      bool converted;
    };
    TRY_ASSIGN(Quote q, c.query_one("SELECT kind, converted_to_id IS NOT NULL FROM documents "
                                    "WHERE id = ?1 AND deleted_at IS NULL",
                                    [](const Row& r) { return Quote{r.text(0), r.flag(1)}; },
                                    quote_id));
    if (q.kind != "quote") return fail("not a quote");
    // A retried conversion must not bill the customer twice.
    if (q.converted) return fail("quote already converted");
    // The number is taken inside this transaction, as next_number requires.
    TRY_ASSIGN(int64_t number, detail::next_number(c, "invoice"));
    // The quote's figures are copied, not recomputed: the invoice bills what was offered,
    // whatever the tax settings say now.
    TRY(c.exec("INSERT INTO documents (kind, number, customer_id, ticket_id, employee_id, status, "
               "subtotal, discount, tax, total, note) "
               "SELECT 'invoice', ?2, customer_id, ticket_id, employee_id, 'draft', subtotal, "
               "discount, tax, total, note FROM documents WHERE id = ?1",
               quote_id, number));
    // Read straight after the invoice insert, before the line insert moves the last inserted id
    // on.
    int64_t invoice_id = c.last_insert_id();
    TRY(c.exec("INSERT INTO document_items (document_id, product_id, description, kind, qty, "
               "unit_price, taxable, line_total) "
               "SELECT ?2, product_id, description, kind, qty, unit_price, taxable, line_total "
               "FROM document_items WHERE document_id = ?1 ORDER BY id",
               quote_id, invoice_id));
    // Setting converted_to_id is what makes a retried conversion fail the check above.
    TRY(c.exec("UPDATE documents SET status = 'converted', converted_to_id = ?2, "
               "updated_at = datetime('now') WHERE id = ?1",
               quote_id, invoice_id));
    TRY(tx.commit());
    return invoice_id;
  });
}

// Opens a ticket for a live document that has a customer and no ticket yet, then stores the new
// ticket's id on the document.
Result<int64_t> to_ticket(Db& db, int64_t id, std::optional<int64_t> created_by) {
  return db.with([&](Conn& c) -> Result<int64_t> {
    // The ticket and the link stand or fall together, so a retry after a failure cannot leave
    // a ticket that no document names.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY_ASSIGN(auto doc, detail::read(c, id));
    if (!doc) return fail("document not found");
    if (doc->ticket_id) return fail("document already has a ticket");
    if (!doc->customer_id) return fail("document has no customer");
    NewTicket t;
    t.customer_id = *doc->customer_id;
    // Example: quote number 12 with no note gives the reported fault "From quote #12".
    t.reported_fault =
        doc->note ? *doc->note : "From " + doc->kind + " #" + std::to_string(doc->number);
    t.created_by = created_by;
    // A ticket made from a document sends the customer no message.
    TRY_ASSIGN(int64_t ticket_id, tickets::create_in(c, t));
    TRY(c.exec("UPDATE documents SET ticket_id = ?2, updated_at = datetime('now') WHERE id = ?1",
               id, ticket_id));
    TRY(tx.commit());
    return ticket_id;
  });
}

}  // namespace corvane::documents
