// Quotes and invoices: records, numbering, create, edit, list, read, status, delete.
// Payments and conversions live in documents_payments.cpp.
#include "documents.hpp"

#include "documents_internal.hpp"
#include "money.hpp"

namespace corvane {

using codec::Members;

// Reads a NewDocument field by field: discount and tax_rate go through opt, every other field
// through req. kind is not checked here. create rejects anything other than quote or invoice, and
// update never reads kind or employee_id.
void decode_into(const json& j, NewDocument& d) {
  codec::Fields f(j, "struct NewDocument");
  f.req("kind", d.kind);
  f.req("customer_id", d.customer_id);
  f.req("ticket_id", d.ticket_id);
  f.req("employee_id", d.employee_id);
  f.req("items", d.items);
  f.opt("discount", d.discount);
  f.opt("tax_rate", d.tax_rate);
  f.req("note", d.note);
  f.req("valid_until", d.valid_until);
  f.req("due_at", d.due_at);
}

// The count given to Members equals the number of add calls that follow: 12 here, and 7, 3 and 22
// in the overloads below.
void to_json(ojson& j, const DocumentListItem& d) {
  Members(j, 12)
      .add("id", d.id)
      .add("kind", d.kind)
      .add("number", d.number)
      .add("customer_name", d.customer_name)
      .add("status", d.status)
      .add("total", d.total)
      .add("amount_paid", d.amount_paid)
      .add("balance", d.balance)
      .add("created_at", d.created_at)
      .add("valid_until", d.valid_until)
      .add("due_at", d.due_at)
      .add("ticket_id", d.ticket_id);
}

void to_json(ojson& j, const DocItem& i) {
  Members(j, 7)
      .add("product_id", i.product_id)
      .add("description", i.description)
      .add("kind", i.kind)
      .add("qty", i.qty)
      .add("unit_price", i.unit_price)
      .add("taxable", i.taxable)
      .add("line_total", i.line_total);
}

void to_json(ojson& j, const DocPayment& p) {
  Members(j, 3)
      .add("method", p.method)
      .add("amount", p.amount)
      .add("created_at", p.created_at);
}

// balance is sent even though documents has no such column; read derives it from total and
// amount_paid.
void to_json(ojson& j, const DocumentDetail& d) {
  Members(j, 22)
      .add("id", d.id)
      .add("kind", d.kind)
      .add("number", d.number)
      .add("customer_id", d.customer_id)
      .add("customer_name", d.customer_name)
      .add("customer_phone", d.customer_phone)
      .add("customer_email", d.customer_email)
      .add("ticket_id", d.ticket_id)
      .add("status", d.status)
      .add("subtotal", d.subtotal)
      .add("discount", d.discount)
      .add("tax", d.tax)
      .add("total", d.total)
      .add("amount_paid", d.amount_paid)
      .add("balance", d.balance)
      .add("note", d.note)
      .add("valid_until", d.valid_until)
      .add("due_at", d.due_at)
      .add("converted_to_id", d.converted_to_id)
      .add("created_at", d.created_at)
      .add("items", d.items)
      .add("payments", d.payments);
}

namespace documents {
namespace detail {

// Maps a kind to its counter name and filter for db::next_number, which splices the table and
// condition into SQL text, so only these fixed literals reach it. It must run inside the caller's
// transaction, as create does.
Result<int64_t> next_number(Conn& c, std::string_view kind) {
  // Only these two fixed filters ever reach the SQL text.
  if (kind == "quote") return db::next_number(c, "quote_number", "documents", "kind = 'quote'");
  // Every kind other than "quote", including an empty or unknown one, takes the invoice counter;
  // create has already rejected such kinds before calling this.
  return db::next_number(c, "invoice_number", "documents", "kind = 'invoice'");
}

// line_totals runs parallel to items and must hold at least items.size() entries. create and
// update pass the totals that money::compute produced from the same items.
Status insert_items(Conn& c, int64_t document_id, const std::vector<NewDocumentItem>& items,
                    const std::vector<double>& line_totals) {
  // Insertion order gives ascending ids, and read sorts by id, so lines come back in the order
  // they were entered.
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    // The stored line_total is the computed one, not a value carried by the item. The first
    // failing insert returns at once and leaves the rollback to the caller's Tx.
    TRY(c.exec("INSERT INTO document_items (document_id, product_id, description, kind, qty, "
               "unit_price, taxable, line_total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
               document_id, it.product_id, it.description, it.kind, it.qty, it.unit_price,
               it.taxable, line_totals[i]));
  }
  // An empty item list inserts nothing and succeeds.
  return {};
}

// Runs on a connection the caller already holds through Db::with and takes no lock of its own. It
// runs one header query, then the lines and the payments, each in id order. A missing or
// soft-deleted id gives none.
Result<std::optional<DocumentDetail>> read(Conn& c, int64_t id) {
  // The LEFT JOIN keeps a document whose customer_id is NULL or matches no customer row; its
  // customer fields then read as none.
  TRY_ASSIGN(auto doc,
             c.query_opt("SELECT d.id, d.kind, d.number, d.customer_id, c.name, c.phone, "
                         "c.email, d.ticket_id, d.status, d.subtotal, d.discount, d.tax, "
                         "d.total, d.amount_paid, d.note, d.valid_until, d.due_at, "
                         "d.converted_to_id, d.created_at FROM documents d "
                         "LEFT JOIN customers c ON c.id = d.customer_id "
                         "WHERE d.id = ?1 AND d.deleted_at IS NULL",
                         [](const Row& r) {
                           // Indices follow the SELECT list, 0 through 18, so a new column must go
                           // into both at the same position.
                           DocumentDetail d;
                           d.id = r.i64(0);
                           d.kind = r.text(1);
                           d.number = r.i64(2);
                           d.customer_id = r.opt_i64(3);
                           d.customer_name = r.opt_text(4);
                           d.customer_phone = r.opt_text(5);
                           d.customer_email = r.opt_text(6);
                           d.ticket_id = r.opt_i64(7);
                           d.status = r.text(8);
                           d.subtotal = r.f64(9);
                           d.discount = r.f64(10);
                           d.tax = r.f64(11);
                           d.total = r.f64(12);
                           d.amount_paid = r.f64(13);
                           // balance is derived, not stored: a total of 120.00 with 45.50 paid
                           // gives 74.50 before money::round_cents is applied.
                           d.balance = money::round_cents(d.total - d.amount_paid);
                           d.note = r.opt_text(14);
                           d.valid_until = r.opt_text(15);
                           d.due_at = r.opt_text(16);
                           d.converted_to_id = r.opt_i64(17);
                           d.created_at = r.text(18);
                           return d;
                         },
                         id));
  // With no header row, the item and payment queries are not run.
  if (!doc) return std::nullopt;
  TRY_ASSIGN(doc->items,
             c.query("SELECT product_id, description, kind, qty, unit_price, taxable, line_total "
                     "FROM document_items WHERE document_id = ?1 ORDER BY id",
                     [](const Row& r) {
                       // Positional initialisation, so the seven columns must stay in DocItem's
                       // member order.
                       return DocItem{r.opt_i64(0), r.text(1), r.text(2), r.f64(3),
                                      r.f64(4),     r.flag(5), r.f64(6)};
                     },
                     id));
  TRY_ASSIGN(doc->payments, c.query("SELECT method, amount, created_at FROM document_payments "
                                    "WHERE document_id = ?1 ORDER BY id",
                                    [](const Row& r) {
                                      return DocPayment{r.text(0), r.f64(1), r.text(2)};
                                    },
                                    id));
  return doc;
}

}  // namespace detail

// A missing or soft-deleted id surfaces as the "Query returned no rows" error, not as an empty
// result.
Result<std::string> kind_of(Db& db, int64_t id) {
  return db.with([&](Conn& c) {
    return c.query_one("SELECT kind FROM documents WHERE id = ?1 AND deleted_at IS NULL",
                       [](const Row& r) { return r.text(0); }, id);
  });
}

// Column positions 0 to 10 follow the select list of sql::kList; list passes this function to
// query as the row mapper.
DocumentListItem row_to_list_item(const Row& r) {
  DocumentListItem d;
  d.id = r.i64(0);
  d.kind = r.text(1);
  d.number = r.i64(2);
  d.customer_name = r.opt_text(3);
  d.status = r.text(4);
  d.total = r.f64(5);
  d.amount_paid = r.f64(6);
  d.balance = money::round_cents(d.total - d.amount_paid);
  d.created_at = r.text(7);
  d.valid_until = r.opt_text(8);
  d.due_at = r.opt_text(9);
  d.ticket_id = r.opt_i64(10);
  return d;
}

// kind binds as ?1 and the status filter as ?2, and an optional with no value binds as NULL.
Result<std::vector<DocumentListItem>> list(Db& db, const std::string& kind,
                                           const std::optional<std::string>& status) {
  std::optional<std::string> only;
  // Example: status "all", "" or absent leaves `only` empty, so ?2 is NULL; "draft" binds "draft".
  if (status && !status->empty() && *status != "all") only = status;
  return db.with([&](Conn& c) { return c.query(sql::kList, row_to_list_item, kind, only); });
}

Result<std::optional<DocumentDetail>> get(Db& db, int64_t id) {
  return db.with([&](Conn& c) { return detail::read(c, id); });
}

// Validation and totals run before the lock is taken, so rejected input never reaches the
// connection. tax_after_discount is used only by money::compute.
Result<int64_t> create(Db& db, const NewDocument& in, bool tax_after_discount) {
  if (in.kind != "quote" && in.kind != "invoice") return fail("kind must be quote or invoice");
  auto lines = money::lines_of(in.items);
  TRY(money::check_lines(lines));
  auto t = money::compute(lines, in.discount, in.tax_rate, tax_after_discount);
  return db.with([&](Conn& c) -> Result<int64_t> {
    // The number, the document and its lines stand or fall together.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // The number is drawn inside the transaction, so a later failure rolls back the counter step
    // together with the document and its lines.
    TRY_ASSIGN(int64_t number, detail::next_number(c, in.kind));
    // A new document always starts as 'draft'; amount_paid and converted_to_id take their column
    // defaults, 0 and NULL.
    TRY(c.exec("INSERT INTO documents (kind, number, customer_id, ticket_id, employee_id, status, "
               "subtotal, discount, tax, total, note, valid_until, due_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5, 'draft', ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
               in.kind, number, in.customer_id, in.ticket_id, in.employee_id, t.subtotal,
               t.discount, t.tax, t.total, in.note, in.valid_until, in.due_at));
    // Read straight after the documents insert and before insert_items adds rows that would move
    // the last insert id.
    int64_t id = c.last_insert_id();
    TRY(detail::insert_items(c, id, in.items, t.line_totals));
    TRY(tx.commit());
    return id;
  });
}

// Replaces the customer, ticket, totals, dates, note and every line. kind, number, employee_id and
// status keep their stored values whatever `in` carries.
Status update(Db& db, int64_t id, const NewDocument& in, bool tax_after_discount) {
  auto lines = money::lines_of(in.items);
  TRY(money::check_lines(lines));
  auto t = money::compute(lines, in.discount, in.tax_rate, tax_after_discount);
  return db.with([&](Conn& c) -> Status {
    // The state check and the writes share one transaction. A failed check returns before anything
    // is written, and the dropped Tx rolls back.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // Totals must not move under money already booked against them, nor under a document
    // that has been sent, accepted or converted.
    struct State {
      std::string status;
      int64_t payments;
    };
    // A missing or soft-deleted id ends here with the "Query returned no rows" error.
    TRY_ASSIGN(State st, c.query_one("SELECT status, (SELECT COUNT(*) FROM document_payments p "
                                     "WHERE p.document_id = d.id) FROM documents d "
                                     "WHERE d.id = ?1 AND d.deleted_at IS NULL",
                                     [](const Row& r) { return State{r.text(0), r.i64(1)}; },
                                     id));
    // Payments are tested first, so a non-draft document that has payments gets the payments
    // message.
    if (st.payments > 0) return fail("This invoice has payments recorded and can't be edited.");
    if (st.status != "draft") return fail("Only draft documents can be edited.");
    TRY(c.exec("UPDATE documents SET customer_id = ?2, ticket_id = ?3, subtotal = ?4, "
               "discount = ?5, tax = ?6, total = ?7, note = ?8, valid_until = ?9, due_at = ?10, "
               "updated_at = datetime('now') WHERE id = ?1",
               id, in.customer_id, in.ticket_id, t.subtotal, t.discount, t.tax, t.total, in.note,
               in.valid_until, in.due_at));
    // Lines are replaced wholesale, so their row ids change on every edit.
    TRY(c.exec("DELETE FROM document_items WHERE document_id = ?1", id));
    TRY(detail::insert_items(c, id, in.items, t.line_totals));
    return tx.commit();
  });
}

// Any other text goes straight into the column, for either kind and from any current status, as a
// single statement with no explicit transaction. exec's row count is not checked, so an id that
// matches no row still returns success.
Status set_status(Db& db, int64_t id, const std::string& status) {
  // These two follow the recorded payments; set by hand they would contradict them.
  if (status == "paid" || status == "partial")
    return fail("An invoice becomes paid or partial only through recorded payments.");
  return db.with([&](Conn& c) -> Status {
    TRY(c.exec("UPDATE documents SET status = ?2, updated_at = datetime('now') WHERE id = ?1",
               id, status));
    return {};
  });
}

// Soft delete: setting deleted_at hides the document from read, kind_of and update, while its
// lines and payment rows stay in place.
Status remove(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    // COALESCE makes a document with no payments sum to 0, so it passes the test below.
    TRY_ASSIGN(double paid,
               c.query_one("SELECT COALESCE(SUM(amount), 0) FROM document_payments "
                           "WHERE document_id = ?1",
                           [](const Row& r) { return r.f64(0); }, id));
    // The test is on the sum of the amounts, whereas update counts the payment rows.
    if (paid > 0) return fail("This invoice has payments recorded and can't be deleted.");
    TRY(c.exec("UPDATE documents SET deleted_at = datetime('now') WHERE id = ?1", id));
    return {};
  });
}

}  // namespace documents
}  // namespace corvane
