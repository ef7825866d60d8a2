// The commands of repair tickets, signatures and attachments.
#include "attachments.hpp"
#include "commands.hpp"
#include "notify.hpp"
#include "signatures.hpp"
#include "tickets.hpp"

namespace corvane {
namespace commands {
namespace {

// The area that every ticket and signature command checks with require_area. Attachment commands
// check sign-in only.
constexpr const char* kRepairs = "repairs";

}  // namespace

// ---- tickets: writing -----------------------------------------------------------------

Result<int64_t> create_ticket(AppState& s, NewTicket input) {
  TRY(s.session.require_area(kRepairs));
  // tickets::create receives the Db rather than a Conn, so its locking is its own. The new id is
  // then handed to the notification below.
  TRY_ASSIGN(int64_t id, tickets::create(s.database(), input));
  // After the commit and outside the database lock; it never fails the command.
  notify::auto_received(s.database(), id);
  return id;
}

Result<void> update_ticket(AppState& s, int64_t id, TicketEdit edit) {
  TRY(s.session.require_area(kRepairs));
  // Unlike create and status changes, an edit sends no notification.
  return tickets::update(s.database(), id, edit);
}

Result<void> set_ticket_status(AppState& s, int64_t ticket_id, std::string status_key,
                               std::optional<int64_t> employee_id) {
  TRY(s.session.require_area(kRepairs));
  // The change is made for acting_employee(s, employee_id). If it fails, TRY returns and no
  // notification goes out.
  TRY(tickets::set_status(s.database(), ticket_id, status_key, acting_employee(s, employee_id)));
  // After the change and outside the database lock; it never fails the command.
  notify::auto_ready(s.database(), ticket_id, status_key);
  return {};
}

Result<void> add_ticket_note(AppState& s, int64_t ticket_id, std::string note,
                             std::optional<int64_t> employee_id) {
  TRY(s.session.require_area(kRepairs));
  // Notes are written for the same acting employee as status changes.
  return tickets::add_note(s.database(), ticket_id, acting_employee(s, employee_id), note);
}

Result<void> delete_ticket(AppState& s, int64_t id) {
  TRY(s.session.require_area(kRepairs));
  // Deleting needs both the repairs area and the "delete" action, and the area is checked first.
  // Signatures and attachments below follow the same two-step rule.
  TRY(s.session.require_action("delete"));
  return tickets::remove(s.database(), id);
}

// ---- tickets: reading -----------------------------------------------------------------

Result<std::vector<TicketListItem>> list_tickets(AppState& s, std::optional<std::string> filter,
                                                 std::optional<std::string> search) {
  TRY(s.session.require_area(kRepairs));
  // Both filter and search are passed to tickets::list as given, including when they are absent.
  return tickets::list(s.database(), filter, search);
}

Result<std::vector<TicketListItem>> list_customer_tickets(AppState& s, int64_t customer_id) {
  TRY(s.session.require_area(kRepairs));
  return tickets::list_by_customer(s.database(), customer_id);
}

Result<std::optional<TicketDetail>> get_ticket(AppState& s, int64_t id) {
  TRY(s.session.require_area(kRepairs));
  // The result type keeps an empty optional apart from a failed lookup.
  return tickets::get(s.database(), id);
}

// The page shows statuses and the dashboard's numbers before anybody signs in.
Result<std::vector<TicketStatus>> list_ticket_statuses(AppState& s) {
  return tickets::list_statuses(s.database());
}

Result<DashboardCounts> dashboard_counts(AppState& s) {
  // Like the statuses, the counts skip every session check.
  return tickets::dashboard_counts(s.database());
}

// ---- signatures -----------------------------------------------------------------------

Result<int64_t> add_signature(AppState& s, int64_t ticket_id, std::string kind,
                              std::string signer_name, std::string terms, std::string image) {
  TRY(s.session.require_area(kRepairs));
  // The terms text and the image arrive as strings from the caller and are stored with the
  // signature as given.
  return signatures::add(s.database(), ticket_id, kind, signer_name, terms, image);
}

Result<std::vector<Signature>> list_signatures(AppState& s, int64_t ticket_id) {
  TRY(s.session.require_area(kRepairs));
  return signatures::list(s.database(), ticket_id);
}

Result<void> delete_signature(AppState& s, int64_t id) {
  TRY(s.session.require_area(kRepairs));
  TRY(s.session.require_action("delete"));
  return signatures::remove(s.database(), id);
}

Result<SignatureTerms> get_signature_terms(AppState& s) {
  // Anyone can read the terms, because there is no session check, but saving them below needs the
  // owner.
  return signatures::get_terms(s.database());
}

Result<void> save_signature_terms(AppState& s, SignatureTerms terms) {
  TRY(require_owner(s.session));
  return signatures::save_terms(s.database(), terms);
}

// ---- attachments ----------------------------------------------------------------------

Result<int64_t> add_attachment(AppState& s, std::string entity_type, int64_t entity_id,
                               std::string data, std::optional<std::string> caption) {
  // Attachments take any entity_type and entity_id the caller names and ask only for sign-in, not
  // the repairs area.
  TRY(s.session.require_signed_in());
  return attachments::add(s.database(), entity_type, entity_id, data, caption);
}

Result<std::vector<Attachment>> list_attachments(AppState& s, std::string entity_type,
                                                 int64_t entity_id) {
  TRY(s.session.require_signed_in());
  return attachments::list(s.database(), entity_type, entity_id);
}

Result<void> delete_attachment(AppState& s, int64_t id) {
  TRY(s.session.require_signed_in());
  // Deleting an attachment needs the "delete" action on top of sign-in, while adding one does not.
  TRY(s.session.require_action("delete"));
  return attachments::remove(s.database(), id);
}

}  // namespace commands

// The argument names are the JSON keys the caller sends, such as "ticketId" and "statusKey",
// matched in order to each handler's parameters after AppState.
std::vector<Command> ticket_commands() {
  using namespace commands;
  return {
      command("create_ticket", &create_ticket, "input"),
      command("update_ticket", &update_ticket, "id", "edit"),
      command("delete_ticket", &delete_ticket, "id"),
      command("set_ticket_status", &set_ticket_status, "ticketId", "statusKey", "employeeId"),
      command("add_ticket_note", &add_ticket_note, "ticketId", "note", "employeeId"),
      command("list_tickets", &list_tickets, "filter", "search"),
      command("list_customer_tickets", &list_customer_tickets, "customerId"),
      command("get_ticket", &get_ticket, "id"),
      command("list_ticket_statuses", &list_ticket_statuses),
      command("dashboard_counts", &dashboard_counts),
      command("add_signature", &add_signature, "ticketId", "kind", "signerName", "terms", "image"),
      command("list_signatures", &list_signatures, "ticketId"),
      command("delete_signature", &delete_signature, "id"),
      command("get_signature_terms", &get_signature_terms),
      command("save_signature_terms", &save_signature_terms, "terms"),
      command("add_attachment", &add_attachment, "entityType", "entityId", "data", "caption"),
      command("list_attachments", &list_attachments, "entityType", "entityId"),
      command("delete_attachment", &delete_attachment, "id"),
  };
}

}  // namespace corvane
