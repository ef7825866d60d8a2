#pragma once
// Quotes and invoices: one record type told apart by its kind, numbered per kind, priced by
// the money rule; invoices collect payments; quotes become invoices; documents become tickets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"
#include "line_items.hpp"

namespace corvane {

using NewDocumentItem = NewLineItem;

struct NewDocument {
  std::string kind;
  std::optional<int64_t> customer_id;
  std::optional<int64_t> ticket_id;
  std::optional<int64_t> employee_id;
  std::vector<NewDocumentItem> items;
  double discount = 0;
  double tax_rate = 0;
  std::optional<std::string> note;
  std::optional<std::string> valid_until;
  std::optional<std::string> due_at;
};
void decode_into(const json& j, NewDocument& d);

struct DocumentListItem {
  int64_t id = 0;
  std::string kind;
  int64_t number = 0;
  std::optional<std::string> customer_name;
  std::string status;
  double total = 0;
  double amount_paid = 0;
  double balance = 0;
  std::string created_at;
  std::optional<std::string> valid_until;
  std::optional<std::string> due_at;
  std::optional<int64_t> ticket_id;
};
void to_json(ojson& j, const DocumentListItem& d);

struct DocItem {
  std::optional<int64_t> product_id;
  std::string description;
  std::string kind;
  double qty = 0;
  double unit_price = 0;
  bool taxable = false;
  double line_total = 0;
};
void to_json(ojson& j, const DocItem& i);

struct DocPayment {
  std::string method;
  double amount = 0;
  std::string created_at;
};
void to_json(ojson& j, const DocPayment& p);

struct DocumentDetail {
  int64_t id = 0;
  std::string kind;
  int64_t number = 0;
  std::optional<int64_t> customer_id;
  std::optional<std::string> customer_name;
  std::optional<std::string> customer_phone;
  std::optional<std::string> customer_email;
  std::optional<int64_t> ticket_id;
  std::string status;
  double subtotal = 0;
  double discount = 0;
  double tax = 0;
  double total = 0;
  double amount_paid = 0;
  double balance = 0;
  std::optional<std::string> note;
  std::optional<std::string> valid_until;
  std::optional<std::string> due_at;
  std::optional<int64_t> converted_to_id;
  std::string created_at;
  std::vector<DocItem> items;
  std::vector<DocPayment> payments;
};
void to_json(ojson& j, const DocumentDetail& d);

namespace documents {

// The kind of the live document; a missing or deleted one is the engine's no-row error.
Result<std::string> kind_of(Db& db, int64_t id);
Result<std::vector<DocumentListItem>> list(Db& db, const std::string& kind,
                                           const std::optional<std::string>& status);
Result<std::optional<DocumentDetail>> get(Db& db, int64_t id);
Result<int64_t> create(Db& db, const NewDocument& in, bool tax_after_discount);
Status update(Db& db, int64_t id, const NewDocument& in, bool tax_after_discount);
Status set_status(Db& db, int64_t id, const std::string& status);
Status remove(Db& db, int64_t id);  // `delete` is a keyword: soft delete

// The invoice-payment step, inside the caller's open transaction. `reconciling` skips the
// check against the outstanding balance (a card payment already taken must be booked).
Status record_payment_tx(Conn& c, int64_t id, const std::string& method, bool reconciling,
                         double amount);
Status record_payment(Db& db, int64_t id, const std::string& method, double amount);
Result<int64_t> convert_quote_to_invoice(Db& db, int64_t quote_id);
Result<int64_t> to_ticket(Db& db, int64_t id, std::optional<int64_t> created_by);

DocumentListItem row_to_list_item(const Row& r);

// The most rows one list returns.
inline constexpr int64_t kListLimit = 300;

namespace sql {
// Shared with the benchmark. ?1 kind, ?2 status or NULL for every status.
inline constexpr const char* kList =
    "SELECT d.id, d.kind, d.number, c.name, d.status, d.total, d.amount_paid, d.created_at, "
    "d.valid_until, d.due_at, d.ticket_id FROM documents d "
    "LEFT JOIN customers c ON c.id = d.customer_id "
    "WHERE d.deleted_at IS NULL AND d.kind = ?1 AND (?2 IS NULL OR d.status = ?2) "
    "ORDER BY d.number DESC LIMIT 300";
}  // namespace sql

}  // namespace documents
}  // namespace corvane
