#pragma once
// The statements of the ticket module, shared with its benchmark so that the raw figures are
// measured on exactly the SQL the commands run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::tickets::sql {

inline constexpr std::string_view kInitialStatus =
    "SELECT key FROM ticket_statuses WHERE is_initial = 1 ORDER BY sort_order LIMIT 1";
inline constexpr std::string_view kInsertTicket =
    "INSERT INTO tickets (number, customer_id, asset_id, status_key, priority, reported_fault, "
    "promised_at, assigned_employee_id, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
inline constexpr std::string_view kInsertCreatedEvent =
    "INSERT INTO ticket_events (ticket_id, employee_id, kind, to_status) "
    "VALUES (?1, ?2, 'created', ?3)";

// Live tickets with their customer, status, item and technician, in the column order of
// TicketListItem. Deleted customers, items and employees still give their names: the ticket
// is what has to be live.
inline constexpr std::string_view kListSelect =
    "SELECT t.id, t.number, c.id, c.name, a.name, t.status_key, s.label, s.color, t.priority, "
    "t.promised_at, e.name, t.created_at "
    "FROM tickets t "
    "JOIN customers c ON c.id = t.customer_id "
    "JOIN ticket_statuses s ON s.key = t.status_key "
    "LEFT JOIN assets a ON a.id = t.asset_id "
    "LEFT JOIN employees e ON e.id = t.assigned_employee_id "
    "WHERE t.deleted_at IS NULL";

// One statement of the ticket list with its parameters, in binding order.
struct ListQuery {
  std::string text;
  std::vector<std::string> params;
};
ListQuery list_query(const std::optional<std::string>& filter,
                     const std::optional<std::string>& search);

inline constexpr std::string_view kDetail =
    "SELECT t.id, t.number, t.status_key, s.label, s.color, t.priority, t.reported_fault, "
    "t.diagnosis, t.promised_at, t.created_at, t.closed_at, c.id, c.name, c.phone, c.email, "
    "a.id, a.name, at.label, a.fields, t.assigned_employee_id, e.name "
    "FROM tickets t "
    "JOIN customers c ON c.id = t.customer_id "
    "JOIN ticket_statuses s ON s.key = t.status_key "
    "LEFT JOIN assets a ON a.id = t.asset_id "
    "LEFT JOIN asset_types at ON at.id = a.asset_type_id "
    "LEFT JOIN employees e ON e.id = t.assigned_employee_id "
    "WHERE t.id = ?1 AND t.deleted_at IS NULL";
inline constexpr std::string_view kEvents =
    "SELECT ev.kind, ev.from_status, ev.to_status, ev.note, e.name, ev.created_at "
    "FROM ticket_events ev LEFT JOIN employees e ON e.id = ev.employee_id "
    "WHERE ev.ticket_id = ?1 ORDER BY ev.created_at, ev.id";

// Counted from the statuses inwards (CROSS JOIN fixes that order in SQLite), so only the
// tickets in the counted statuses are read through the status index; most tickets of a shop
// are closed. The engine picks this order by itself once it has statistics, but not before.
inline constexpr std::string_view kOpenCount =
    "SELECT COUNT(*) FROM ticket_statuses s CROSS JOIN tickets t ON t.status_key = s.key "
    "WHERE s.is_terminal = 0 AND t.deleted_at IS NULL";
inline constexpr std::string_view kReadyCount =
    "SELECT COUNT(*) FROM ticket_statuses s CROSS JOIN tickets t ON t.status_key = s.key "
    "WHERE s.is_ready = 1 AND t.deleted_at IS NULL";

}  // namespace corvane::tickets::sql
