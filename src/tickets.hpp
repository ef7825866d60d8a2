#pragma once
// Repair tickets: numbered records with a status from the workflow vocabulary and an
// append-only timeline. tickets.cpp writes, tickets_list.cpp reads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

// What the new-repair dialog (and quote, invoice and appointment conversions) hand in.
struct NewTicket {
  int64_t customer_id = 0;
  std::optional<int64_t> asset_id;
  std::optional<std::string> reported_fault;
  std::optional<std::string> priority;  // none: "normal"
  std::optional<int64_t> assigned_employee_id;
  std::optional<std::string> promised_at;
  std::optional<int64_t> created_by;
};
void decode_into(const json& j, NewTicket& t);

// The complete new state of the editable fields; absent ones become null.
struct TicketEdit {
  std::optional<std::string> reported_fault;
  std::optional<std::string> diagnosis;
  std::string priority;
  std::optional<int64_t> assigned_employee_id;
  std::optional<std::string> promised_at;
};
void decode_into(const json& j, TicketEdit& t);

struct TicketStatus {
  std::string key;
  std::string label;
  bool is_initial = false;
  bool is_ready = false;
  bool is_terminal = false;
  std::string color;
};
void to_json(ojson& j, const TicketStatus& s);

struct TicketEvent {
  std::string kind;
  std::optional<std::string> from_status;
  std::optional<std::string> to_status;
  std::optional<std::string> note;
  std::optional<std::string> employee_name;
  std::string created_at;
};
void to_json(ojson& j, const TicketEvent& e);

struct TicketListItem {
  int64_t id = 0;
  int64_t number = 0;
  int64_t customer_id = 0;
  std::string customer_name;
  std::optional<std::string> asset_name;
  std::string status_key;
  std::string status_label;
  std::string status_color;
  std::string priority;
  std::optional<std::string> promised_at;
  std::optional<std::string> assigned_name;
  std::string created_at;
};
void to_json(ojson& j, const TicketListItem& t);

struct TicketDetail {
  int64_t id = 0;
  int64_t number = 0;
  std::string status_key;
  std::string status_label;
  std::string status_color;
  std::string priority;
  std::optional<std::string> reported_fault;
  std::optional<std::string> diagnosis;
  std::optional<std::string> promised_at;
  std::string created_at;
  std::optional<std::string> closed_at;
  int64_t customer_id = 0;
  std::string customer_name;
  std::optional<std::string> customer_phone;
  std::optional<std::string> customer_email;
  std::optional<int64_t> asset_id;
  std::optional<std::string> asset_name;
  std::optional<std::string> asset_type_label;
  json asset_fields;  // the item's stored field values; null without an item or when unreadable
  std::optional<int64_t> assigned_employee_id;
  std::optional<std::string> assigned_name;
  std::vector<TicketEvent> events;
};
void to_json(ojson& j, const TicketDetail& t);

struct DashboardCounts {
  int64_t open = 0;
  int64_t ready = 0;
};
void to_json(ojson& j, const DashboardCounts& c);

namespace tickets {

// The one way any part of the program makes a ticket: number, initial status, row and its
// "created" event in one transaction.
Result<int64_t> create(Db& db, const NewTicket& in);
// The same inside the caller's open transaction, for a conversion that links the new ticket
// in the same transaction.
Result<int64_t> create_in(Conn& c, const NewTicket& in);
Status update(Db& db, int64_t id, const TicketEdit& edit);
Status set_status(Db& db, int64_t id, const std::string& status_key,
                  std::optional<int64_t> employee_id);
Status add_note(Db& db, int64_t id, std::optional<int64_t> employee_id, const std::string& note);
Status remove(Db& db, int64_t id);  // `delete` is a keyword: soft delete

Result<std::vector<TicketListItem>> list(Db& db, const std::optional<std::string>& filter,
                                         const std::optional<std::string>& search);
Result<std::vector<TicketListItem>> list_by_customer(Db& db, int64_t customer_id);
Result<std::optional<TicketDetail>> get(Db& db, int64_t id);
Result<std::vector<TicketStatus>> list_statuses(Db& db);
Result<DashboardCounts> dashboard_counts(Db& db);

// One row of the list query, column by column in the order of TicketListItem's fields.
TicketListItem row_to_list_item(const Row& r);

// The most rows one ticket list returns.
inline constexpr int64_t kListLimit = 300;

}  // namespace tickets
}  // namespace corvane
