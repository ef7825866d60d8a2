// The commands of the point of sale, quotes and invoices, job templates and line suggestions.
#include "audit.hpp"
#include "commands.hpp"
#include "documents.hpp"
#include "sales.hpp"
#include "settings.hpp"
#include "suggestions.hpp"
#include "templates.hpp"

namespace corvane {
namespace commands {
namespace {

// The raw request decides, before any rounding: even a discount that rounds to nothing
// needs the right to give one.
Status require_discount_right(AppState& s, double discount) {
  // A discount of zero or less asks for no right, so only a positive request reaches the action
  // check.
  if (discount > 0) return s.session.require_action("discount");
  return {};
}

// Only "quote" maps to "quotes". Every other kind, including an unexpected one, maps to
// "invoices".
const char* area_of_kind(std::string_view kind) { return kind == "quote" ? "quotes" : "invoices"; }

}  // namespace

// The area follows the kind stored for the document, not what the page claims. If kind_of fails,
// its failure is returned before any area is checked. This check is shared with payment
// reconciliation.
Status require_document_area(AppState& s, int64_t id) {
  TRY_ASSIGN(std::string kind, documents::kind_of(s.database(), id));
  return s.session.require_area(area_of_kind(kind));
}

// ---- sales ----------------------------------------------------------------------------

Result<int64_t> create_sale(AppState& s, NewSale sale) {
  // The checks run in a fixed order: the area, then the discount right, then the employee is
  // resolved, and only then is anything written.
  TRY(s.session.require_area("pos"));
  TRY(require_discount_right(s, sale.discount));
  sale.employee_id = acting_employee(s, sale.employee_id);
  // Both settings are read at the moment of each sale, so a changed setting takes effect from the
  // next sale on.
  sales::Flags flags{settings::tax_after_discount(s.database()),
                     settings::prevent_oversell(s.database())};
  return sales::create(s.database(), sale, flags);
}

Result<std::vector<SaleListItem>> list_sales(AppState& s, std::optional<int64_t> limit) {
  TRY(s.session.require_area("pos"));
  // The limit defaults to 100.
  return sales::list(s.database(), limit.value_or(100));
}

Result<std::optional<SaleDetail>> get_sale(AppState& s, int64_t id) {
  TRY(s.session.require_area("pos"));
  return sales::get(s.database(), id);
}

// The dashboard tile shows it before anybody signs in.
Result<TodayTotals> sales_today(AppState& s) { return sales::today_totals(s.database()); }

Result<void> void_sale(AppState& s, int64_t sale_id, std::optional<int64_t> employee_id) {
  TRY(s.session.require_area("pos"));
  // Voiding needs the pos area and also the "void_refund" action. The audit record follows only
  // after a successful void.
  TRY(s.session.require_action("void_refund"));
  TRY(sales::void_sale(s.database(), sale_id, acting_employee(s, employee_id)));
  audit::record(s, "void_sale", "sale", sale_id, "");
  return {};
}

// ---- quotes and invoices --------------------------------------------------------------

Result<std::vector<DocumentListItem>> list_documents(AppState& s, std::string kind,
                                                     std::optional<std::string> status) {
  // No document exists yet, so the area comes from the requested kind.
  TRY(s.session.require_area(area_of_kind(kind)));
  return documents::list(s.database(), kind, status);
}

Result<std::optional<DocumentDetail>> get_document(AppState& s, int64_t id) {
  TRY(require_document_area(s, id));
  return documents::get(s.database(), id);
}

Result<int64_t> create_document(AppState& s, NewDocument doc) {
  // The new document has no stored kind yet, so the area comes from doc.kind as sent.
  TRY(s.session.require_area(area_of_kind(doc.kind)));
  TRY(require_discount_right(s, doc.discount));
  doc.employee_id = acting_employee(s, doc.employee_id);
  return documents::create(s.database(), doc, settings::tax_after_discount(s.database()));
}

Result<void> update_document(AppState& s, int64_t id, NewDocument doc) {
  // The area comes from the stored document, not from doc.kind. Unlike create, the employee id is
  // not resolved again.
  TRY(require_document_area(s, id));
  TRY(require_discount_right(s, doc.discount));
  return documents::update(s.database(), id, doc, settings::tax_after_discount(s.database()));
}

Result<void> set_document_status(AppState& s, int64_t id, std::string status) {
  TRY(require_document_area(s, id));
  // The status is a free string, passed on unchecked here.
  return documents::set_status(s.database(), id, status);
}

Result<void> delete_document(AppState& s, int64_t id) {
  TRY(require_document_area(s, id));
  TRY(s.session.require_action("delete"));
  // The kind is read before removal, because it cannot be looked up once the row is gone. If that
  // read fails, the audit detail is empty.
  auto kind = documents::kind_of(s.database(), id);
  TRY(documents::remove(s.database(), id));
  audit::record(s, "delete_document", "document", id, kind ? *kind : "");
  return {};
}

Result<void> record_document_payment(AppState& s, int64_t document_id, std::string method,
                                     double amount) {
  TRY(require_document_area(s, document_id));
  // Only the document's area is checked here. The method and amount pass through as given.
  return documents::record_payment(s.database(), document_id, method, amount);
}

Result<int64_t> convert_quote_to_invoice(AppState& s, int64_t quote_id) {
  // The area comes from the stored kind, so a quote id needs the "quotes" area.
  TRY(require_document_area(s, quote_id));
  return documents::convert_quote_to_invoice(s.database(), quote_id);
}

Result<int64_t> document_to_ticket(AppState& s, int64_t document_id,
                                   std::optional<int64_t> created_by) {
  TRY(require_document_area(s, document_id));
  // The creator is whatever acting_employee returns for the optional id.
  return documents::to_ticket(s.database(), document_id, acting_employee(s, created_by));
}

// ---- job templates --------------------------------------------------------------------

// The template picker reads them without a session.
Result<std::vector<TemplateListItem>> list_templates(AppState& s) {
  return templates::list(s.database());
}

Result<std::optional<Template>> get_template(AppState& s, int64_t id) {
  // Like the list, reading a single template needs no session.
  return templates::get(s.database(), id);
}

Result<int64_t> create_template(AppState& s, NewTemplate input) {
  // Creating, updating and deleting templates all need the owner.
  TRY(require_owner(s.session));
  return templates::create(s.database(), input);
}

Result<void> update_template(AppState& s, int64_t id, NewTemplate input) {
  TRY(require_owner(s.session));
  return templates::update(s.database(), id, input);
}

Result<void> delete_template(AppState& s, int64_t id) {
  TRY(require_owner(s.session));
  return templates::remove(s.database(), id);
}

// ---- line suggestions -----------------------------------------------------------------

Result<std::vector<LineSuggestion>> line_item_suggestions(AppState& s, std::string query,
                                                          std::optional<int64_t> limit) {
  // No session check applies. The query is passed untrimmed, and the limit defaults to 8.
  return suggestions::line_items(s.database(), query, limit.value_or(8));
}

}  // namespace commands

// Each name list follows the function's parameters after AppState, in order.
std::vector<Command> sale_commands() {
  using namespace commands;
  return {
      command("create_sale", &create_sale, "sale"),
      command("list_sales", &list_sales, "limit"),
      command("get_sale", &get_sale, "id"),
      command("sales_today", &sales_today),
      command("void_sale", &void_sale, "saleId", "employeeId"),
      command("list_documents", &list_documents, "kind", "status"),
      command("get_document", &get_document, "id"),
      command("create_document", &create_document, "doc"),
      command("update_document", &update_document, "id", "doc"),
      command("set_document_status", &set_document_status, "id", "status"),
      command("delete_document", &delete_document, "id"),
      command("record_document_payment", &record_document_payment, "documentId", "method",
              "amount"),
      command("convert_quote_to_invoice", &convert_quote_to_invoice, "quoteId"),
      command("document_to_ticket", &document_to_ticket, "documentId", "createdBy"),
      command("list_templates", &list_templates),
      command("get_template", &get_template, "id"),
      command("create_template", &create_template, "input"),
      command("update_template", &update_template, "id", "input"),
      command("delete_template", &delete_template, "id"),
      command("line_item_suggestions", &line_item_suggestions, "query", "limit"),
  };
}

}  // namespace corvane
