// Quotes and invoices, their payments and conversions.
#include "money.hpp"
#include "sales_support.hpp"

using corvane::json;
using corvane::test::Counter;

namespace {

const std::string kNoRow = "database error: Query returned no rows";

json one_line(double price, bool taxable = true) {
  return json::array({Counter::line({}, "Work", 1, price, taxable)});
}

// Quotes and invoices draw numbers from separate counters, so two quotes get 1001 and 1002 while
// the first invoice also gets 1001. An invoice may be created with no lines; it then starts as a
// draft with a total of 0.
TEST(Documents, NumberedPerKind) {
  Counter shop;
  int64_t q1 = shop.issue("quote", one_line(10));
  int64_t q2 = shop.issue("quote", one_line(10));
  int64_t i1 = shop.issue("invoice", json::array());
  EXPECT_EQ(shop.ok("get_document", {{"id", q1}})["number"], 1001);
  EXPECT_EQ(shop.ok("get_document", {{"id", q2}})["number"], 1002);
  json inv = shop.ok("get_document", {{"id", i1}});
  EXPECT_EQ(inv["number"], 1001);
  EXPECT_EQ(inv["status"], "draft");
  EXPECT_EQ(inv["total"], 0.0);
  EXPECT_EQ(inv["items"], json::array());
  // The creator is whoever is signed in.
  EXPECT_EQ(shop.value("SELECT group_concat(employee_id) FROM documents"), "1,1,1");

  // A kind other than quote or invoice gets its own message, and a quantity of 0 fails the line
  // check even though the price is valid.
  EXPECT_EQ(shop.err("create_document", shop.doc_args("receipt", one_line(1))),
            "kind must be quote or invoice");
  EXPECT_EQ(shop.err("create_document",
                     shop.doc_args("quote", {Counter::line({}, "Work", 0, 5)})),
            "line prices can't be negative and quantities must be greater than zero");
  // The access check comes before the kind check.
  shop.sign_in_as(2, "technician", {{"invoices", false}});
  // Here "receipt" is refused with the invoices access message, so a kind that is not a quote is
  // checked against invoices access.
  EXPECT_EQ(shop.err("create_document", shop.doc_args("receipt", one_line(1))),
            "You don't have access to invoices.");
  // The quote counter still reads 1002: none of the three refused creations used up a number.
  EXPECT_EQ(shop.value("SELECT value FROM counters WHERE name = 'quote_number'"), "1002");
}

// Two invoices of 50, one with 20 paid, and a quote that must never show up in the invoice list.
TEST(Documents, ListFiltersByKindAndStatus) {
  Counter shop;
  int64_t a = shop.issue("invoice", one_line(50));
  int64_t b = shop.issue("invoice", one_line(50));
  shop.issue("quote", one_line(50));
  shop.ok("record_document_payment", {{"documentId", b}, {"method", "cash"}, {"amount", 20}});
  struct Case {
    json status;
    size_t rows;
  } cases[] = {{nullptr, 2}, {"", 2}, {"all", 2}, {"partial", 1}, {"paid", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.dump());
    EXPECT_EQ(shop.ok("list_documents", {{"kind", "invoice"}, {"status", c.status}}).size(),
              c.rows);
  }
  json list = shop.ok("list_documents", {{"kind", "invoice"}, {"status", nullptr}});
  EXPECT_EQ(list[0]["id"], b);  // highest number first
  // The balance is the total less recorded payments: 50 - 20 = 30.
  EXPECT_EQ(list[0]["balance"], 30.0);
  EXPECT_EQ(list[0]["customer_name"], "Jane Smith");
  EXPECT_EQ(list[1]["id"], a);
  // An unknown kind lists nothing instead of failing, as long as the caller has invoices access.
  EXPECT_EQ(shop.ok("list_documents", {{"kind", "memo"}, {"status", nullptr}}), json::array());
  shop.sign_in_as(2, "technician", {{"invoices", false}});
  // Without invoices access the same unknown kind is refused, while quotes still list normally.
  EXPECT_EQ(shop.err("list_documents", {{"kind", "memo"}, {"status", nullptr}}),
            "You don't have access to invoices.");
  EXPECT_EQ(shop.ok("list_documents", {{"kind", "quote"}, {"status", nullptr}}).size(), 1u);
}

// Totals must not move under payments, nor change on a document that has left the draft.
TEST(Documents, OnlyUnpaidDraftsCanBeEdited) {
  Counter shop;
  int64_t draft = shop.issue("quote", one_line(10));
  // The edit sends kind invoice and employee_id 2, but the document stays a quote and keeps
  // creator 1. Only the lines, discount, tax rate and note are taken from the edit.
  shop.ok("update_document",
          {{"id", draft},
           {"doc", shop.doc_args("invoice", {Counter::line({}, "New", 2, 7.5)},
                                 {{"discount", 1}, {"tax_rate", 0.1}, {"note", "Edited"},
                                  {"employee_id", 2}})["doc"]}});
  json d = shop.ok("get_document", {{"id", draft}});
  EXPECT_EQ(d["kind"], "quote");
  EXPECT_EQ(d["note"], "Edited");
  // 2 × 7.5 = 15, the 10% tax on 15 adds 1.5, and the discount of 1 brings the total to 15.5. So
  // tax here is taken on the subtotal before the discount.
  EXPECT_EQ(d["total"], 15.5);
  ASSERT_EQ(d["items"].size(), 1u);
  EXPECT_EQ(d["items"][0]["description"], "New");
  EXPECT_EQ(shop.value("SELECT employee_id FROM documents WHERE id = " + std::to_string(draft)),
            "1");

  // Three documents that must refuse edits: a sent quote, a fully paid invoice, and an invoice
  // with a 5 payment that was set back to draft.
  int64_t sent = shop.issue("quote", one_line(10));
  shop.ok("set_document_status", {{"id", sent}, {"status", "sent"}});
  int64_t paid = shop.issue("invoice", one_line(50));
  shop.ok("record_document_payment", {{"documentId", paid}, {"method", "cash"}, {"amount", 50}});
  // Setting a paid invoice back to draft does not open it for editing.
  int64_t redrafted = shop.issue("invoice", one_line(50));
  shop.ok("record_document_payment",
          {{"documentId", redrafted}, {"method", "cash"}, {"amount", 5}});
  shop.ok("set_document_status", {{"id", redrafted}, {"status", "draft"}});
  struct Case {
    int64_t id;
    std::string error;
  } cases[] = {{sent, "Only draft documents can be edited."},
               {paid, "This invoice has payments recorded and can't be edited."},
               {redrafted, "This invoice has payments recorded and can't be edited."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    json before = shop.ok("get_document", {{"id", c.id}});
    EXPECT_EQ(shop.err("update_document",
                       {{"id", c.id}, {"doc", shop.doc_args("invoice", one_line(99))["doc"]}}),
              c.error);
    // A refused edit changes nothing: the whole get_document reply matches the one read before the
    // attempt.
    EXPECT_EQ(shop.ok("get_document", {{"id", c.id}}), before);
  }
}

// A free-text status such as "on hold" is accepted. Paid and partial are refused when set by hand,
// even on a quote.
TEST(Documents, StatusAndDelete) {
  Counter shop;
  int64_t q = shop.issue("quote", one_line(10));
  shop.ok("set_document_status", {{"id", q}, {"status", "on hold"}});
  EXPECT_EQ(shop.ok("get_document", {{"id", q}})["status"], "on hold");
  for (const char* by_hand : {"paid", "partial"}) {
    EXPECT_EQ(shop.err("set_document_status", {{"id", q}, {"status", by_hand}}),
              "An invoice becomes paid or partial only through recorded payments.");
  }
  int64_t inv = shop.issue("invoice", one_line(10));
  shop.ok("record_document_payment", {{"documentId", inv}, {"method", "bank"}, {"amount", 1}});
  // A single payment of 1 is enough to block deleting an invoice.
  EXPECT_EQ(shop.err("delete_document", {{"id", inv}}),
            "This invoice has payments recorded and can't be deleted.");
  shop.ok("delete_document", {{"id", q}});
  // Deleting writes one audit row holding the action, the document id and its kind.
  EXPECT_EQ(shop.value("SELECT action || ' ' || entity_id || ' ' || detail FROM audit_log"),
            "delete_document " + std::to_string(q) + " quote");
  // A deleted document fails every command in its access check.
  for (const char* cmd : {"get_document", "set_document_status", "delete_document",
                          "update_document", "convert_quote_to_invoice", "document_to_ticket",
                          "record_document_payment"}) {
    SCOPED_TRACE(cmd);
    // The arguments carry every key that any of the seven commands reads. Each command therefore
    // gets past argument parsing and fails only when it looks up the row.
    json args = {{"id", q},          {"quoteId", q},    {"documentId", q},
                 {"status", "sent"}, {"method", "cash"}, {"amount", 1},
                 {"createdBy", nullptr}, {"doc", shop.doc_args("quote", one_line(1))["doc"]}};
    EXPECT_EQ(shop.err(cmd, args), kNoRow);
  }
  // Without action.delete, a technician can't delete even an invoice created under their own
  // session.
  shop.sign_in_as(2, "technician", {{"action.delete", false}});
  int64_t other = shop.issue("invoice", one_line(10));
  EXPECT_EQ(shop.err("delete_document", {{"id", other}}),
            "You're not allowed to do that — ask an owner.");
}

// Each case runs on a fresh Counter holding an untaxed invoice or quote of 50, first moved to its
// starting status if needed. After every step, accepted or refused, the test checks the status,
// amount_paid, balance and stored payment sum. For example, 50.004 rounds to 50.00 and pays the
// invoice in full. 50.01 is a cent over and is refused, leaving the status at sent.
TEST(Documents, PaymentsOnAnInvoiceOf50) {
  struct Step {
    double amount;
    std::string error;  // empty: accepted
    std::string status;
    double paid;
  };
  struct Case {
    const char* what;
    const char* kind;
    const char* status_before;
    std::vector<Step> steps;
  } cases[] = {
      {"in full", "invoice", "draft", {{50.00, "", "paid", 50}}},
      {"a cent too much", "invoice", "sent",
       {{50.01, "payment can't exceed the outstanding balance", "sent", 0}}},
      {"rounded to the cent", "invoice", "draft", {{50.004, "", "paid", 50}}},
      {"in parts", "invoice", "draft",
       {{20, "", "partial", 20},
        {30, "", "paid", 50},
        {0.01, "payment can't exceed the outstanding balance", "paid", 50}}},
      {"nothing", "invoice", "draft",
       {{0, "payment amount must be positive", "draft", 0},
        {-5, "payment amount must be positive", "draft", 0}}},
      {"void invoice", "invoice", "void", {{10, "invoice is void", "void", 0}}},
      {"quote", "quote", "draft", {{10, "payments apply to invoices only", "draft", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Counter shop;
    int64_t id = shop.issue(c.kind, one_line(50, false));
    if (std::string(c.status_before) != "draft")
      shop.ok("set_document_status", {{"id", id}, {"status", c.status_before}});
    for (const auto& s : c.steps) {
      SCOPED_TRACE(s.amount);
      json args = {{"documentId", id}, {"method", "cash"}, {"amount", s.amount}};
      if (s.error.empty())
        shop.ok("record_document_payment", args);
      else
        EXPECT_EQ(shop.err("record_document_payment", args), s.error);
      json d = shop.ok("get_document", {{"id", id}});
      EXPECT_EQ(d["status"], s.status);
      EXPECT_EQ(d["amount_paid"], s.paid);
      // Rounding keeps the expected balance at whole cents, for example 50 - 20 = 30.
      EXPECT_EQ(d["balance"], corvane::money::round_cents(50 - s.paid));
      // SQLite returns the sum as text: "0" when no payment was stored, otherwise the same text
      // json prints for the paid number.
      EXPECT_EQ(shop.value("SELECT COALESCE(SUM(amount), 0) FROM document_payments"),
                s.paid == 0 ? "0" : corvane::json(s.paid).dump());
    }
  }
  Counter shop;
  int64_t id = shop.issue("invoice", one_line(50));
  // A method outside the four allowed values is rejected by the table's CHECK constraint, and no
  // payment row remains.
  EXPECT_EQ(shop.err("record_document_payment",
                     {{"documentId", id}, {"method", "cheque"}, {"amount", 5}}),
            "database error: CHECK constraint failed: method IN ('cash', 'card', 'bank', 'other')");
  EXPECT_EQ(shop.count("document_payments"), 0);
}

// The quote has a 10 discount, a 0.2 tax rate, one taxable line and one untaxed line. Invoice 1001
// is used up first, so the conversion must take 1002.
TEST(Documents, QuoteBecomesAnInvoiceOnce) {
  Counter shop;
  int64_t q = shop.issue("quote",
                         {Counter::line(1, "Screen", 1, 90), Counter::line({}, "Fit", 1, 20, false)},
                         {{"discount", 10}, {"tax_rate", 0.2}, {"note", "Front glass"},
                          {"valid_until", "2030-01-01"}});
  shop.issue("invoice", json::array());  // invoice 1001
  // A later change of the tax setting does not reprice what was quoted.
  shop.sql("INSERT INTO settings (key, value) VALUES ('shop.tax_after_discount', 'true')");
  // The tax_after_discount setting, now true, does not reprice anything: subtotal, discount, tax,
  // total, note and lines are copied from the quote as stored, and valid_until is dropped.
  int64_t inv = shop.ok("convert_quote_to_invoice", {{"quoteId", q}}).get<int64_t>();
  json quote = shop.ok("get_document", {{"id", q}});
  json invoice = shop.ok("get_document", {{"id", inv}});
  EXPECT_EQ(quote["status"], "converted");
  EXPECT_EQ(quote["converted_to_id"], inv);
  EXPECT_EQ(invoice["kind"], "invoice");
  EXPECT_EQ(invoice["number"], 1002);
  EXPECT_EQ(invoice["status"], "draft");
  EXPECT_EQ(invoice["valid_until"], nullptr);
  for (const char* k : {"customer_id", "subtotal", "discount", "tax", "total", "note", "items"})
    EXPECT_EQ(invoice[k], quote[k]) << k;

  // A second conversion and converting an invoice are both refused. Neither creates an invoice or
  // advances the counter past 1002.
  EXPECT_EQ(shop.err("convert_quote_to_invoice", {{"quoteId", q}}), "quote already converted");
  EXPECT_EQ(shop.err("convert_quote_to_invoice", {{"quoteId", inv}}), "not a quote");
  EXPECT_EQ(shop.ok("list_documents", {{"kind", "invoice"}, {"status", nullptr}}).size(), 2u);
  EXPECT_EQ(shop.value("SELECT value FROM counters WHERE name = 'invoice_number'"), "1002");
}

// The reported fault is the document's note when there is one. Otherwise it reads "From <kind>
// #<number>": the bare quote is the second quote (1002) and the invoice is the first invoice
// (1001).
TEST(Documents, DocumentBecomesATicketOnce) {
  Counter shop;
  int64_t noted = shop.issue("quote", one_line(10), {{"note", "Replace battery"}});
  int64_t bare = shop.issue("quote", one_line(10));
  int64_t invoice = shop.issue("invoice", one_line(10));
  int64_t walk_in = shop.issue("quote", one_line(10), {{"customer_id", nullptr}});
  shop.sign_in_as(2, "technician");
  struct Case {
    int64_t id;
    std::string fault;
  } cases[] = {{noted, "Replace battery"}, {bare, "From quote #1002"},
               {invoice, "From invoice #1001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // createdBy is 1, yet the first ticket event is expected to carry the signed-in technician's
    // name.
    json ticket_id = shop.ok("document_to_ticket", {{"documentId", c.id}, {"createdBy", 1}});
    json t = shop.ok("get_ticket", {{"id", ticket_id}});
    EXPECT_EQ(t["reported_fault"], c.fault);
    EXPECT_EQ(t["priority"], "normal");
    EXPECT_EQ(t["status_key"], "intake");
    EXPECT_EQ(t["customer_id"], 1);
    EXPECT_EQ(t["events"][0]["employee_name"], "Tom Tech");
    EXPECT_EQ(shop.ok("get_document", {{"id", c.id}})["ticket_id"], ticket_id);
    EXPECT_EQ(shop.err("document_to_ticket", {{"documentId", c.id}, {"createdBy", nullptr}}),
              "document already has a ticket");
  }
  EXPECT_EQ(shop.err("document_to_ticket", {{"documentId", walk_in}, {"createdBy", nullptr}}),
            "document has no customer");
  // Three tickets: one per successful conversion, none for the repeats or for the walk-in quote
  // without a customer.
  EXPECT_EQ(shop.count("tickets"), 3);
}

// The ticket and the link are one transaction: when the link cannot be written, no ticket is
// left behind and the ticket number is not used up.
TEST(Documents, FailedLinkLeavesNoTicket) {
  // The trigger aborts any write to documents.ticket_id. The command reports the trigger's
  // message, the ticket counter stays at 1000, and no ticket or event remains. Once the trigger is
  // dropped, the first ticket gets 1001.
  Counter shop;
  int64_t q = shop.issue("quote", one_line(10));
  shop.sql("CREATE TRIGGER refuse_link BEFORE UPDATE OF ticket_id ON documents "
           "BEGIN SELECT RAISE(ABORT, 'link refused'); END;");
  EXPECT_EQ(shop.err("document_to_ticket", {{"documentId", q}, {"createdBy", nullptr}}),
            "database error: link refused");
  EXPECT_EQ(shop.count("tickets"), 0);
  EXPECT_EQ(shop.count("ticket_events"), 0);
  EXPECT_EQ(shop.value("SELECT value FROM counters WHERE name = 'ticket_number'"), "1000");
  shop.sql("DROP TRIGGER refuse_link");
  shop.ok("document_to_ticket", {{"documentId", q}, {"createdBy", nullptr}});
  EXPECT_EQ(shop.value("SELECT number FROM tickets"), "1001");

  int64_t other = shop.issue("quote", one_line(10));
  // With no status marked initial, the command fails before it links anything, so ticket_id stays
  // null.
  shop.sql("UPDATE ticket_statuses SET is_initial = 0");
  EXPECT_EQ(shop.err("document_to_ticket", {{"documentId", other}, {"createdBy", nullptr}}),
            "no initial status configured");
  EXPECT_EQ(shop.ok("get_document", {{"id", other}})["ticket_id"], nullptr);
}

// The technician lacks quotes access and the action.discount permission but keeps invoices access.
TEST(Documents, AccessByStoredKind) {
  Counter shop;
  int64_t q = shop.issue("quote", one_line(10));
  int64_t inv = shop.issue("invoice", one_line(10));
  shop.sign_in_as(2, "technician", {{"quotes", false}, {"action.discount", false}});
  EXPECT_EQ(shop.err("get_document", {{"id", q}}), "You don't have access to quotes.");
  EXPECT_EQ(shop.ok("get_document", {{"id", inv}})["id"], inv);
  // The stored kind decides, not the kind sent with the edit.
  EXPECT_EQ(shop.err("update_document", {{"id", q}, {"doc", shop.doc_args("invoice", one_line(1))["doc"]}}),
            "You don't have access to quotes.");
  // Even a discount of 0.001 needs action.discount, while -3 is accepted. So only a positive
  // discount is gated by that permission.
  EXPECT_EQ(shop.err("create_document", shop.doc_args("invoice", one_line(10), {{"discount", 0.001}})),
            "You're not allowed to do that — ask an owner.");
  shop.ok("create_document", shop.doc_args("invoice", one_line(10), {{"discount", -3}}));
  // With the session cleared, commands fail with the not-signed-in message before any kind or
  // access check.
  shop.state.session.clear();
  EXPECT_EQ(shop.err("list_documents", {{"kind", "quote"}, {"status", nullptr}}), "Not signed in.");
}

}  // namespace
