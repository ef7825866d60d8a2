#pragma once
// The booking diary: appointments by local wall-clock time, the double-booking check, and the
// conversion of an arrived appointment into a repair ticket.
//
// Times are local "YYYY-MM-DD HH:MM" texts without a zone, stored as sent and compared as
// text: the form sorts as text, and the diary shows what was booked whatever the machine's zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

// What the appointment dialog sends for a new or edited appointment.
struct NewAppointment {
  std::optional<int64_t> customer_id;
  std::optional<int64_t> ticket_id;
  std::optional<int64_t> employee_id;
  std::string title;
  std::optional<std::string> notes;
  std::string start_at;
  std::string end_at;
  std::optional<std::string> status;  // none: "booked"
};
void decode_into(const json& j, NewAppointment& a);

struct Appointment {
  int64_t id = 0;
  std::optional<int64_t> customer_id;
  std::optional<std::string> customer_name;
  std::optional<int64_t> ticket_id;
  std::optional<int64_t> employee_id;
  std::optional<std::string> employee_name;
  std::string title;
  std::optional<std::string> notes;
  std::string start_at;
  std::string end_at;
  std::string status;
};
void to_json(ojson& j, const Appointment& a);

namespace scheduling {

namespace sql {
// Every read of appointments, in the column order of Appointment. The names come through left
// joins that ignore deletion, so a deleted customer's or employee's name still shows.
inline constexpr std::string_view kSelect =
    "SELECT a.id, a.customer_id, c.name, a.ticket_id, a.employee_id, e.name, a.title, a.notes, "
    "a.start_at, a.end_at, a.status FROM appointments a "
    "LEFT JOIN customers c ON c.id = a.customer_id "
    "LEFT JOIN employees e ON e.id = a.employee_id";
// Appointments starting in the half-open window [?1, ?2).
inline constexpr std::string_view kListWhere =
    " WHERE a.deleted_at IS NULL AND a.start_at >= ?1 AND a.start_at < ?2 ORDER BY a.start_at";
inline constexpr std::string_view kGetWhere = " WHERE a.id = ?1 AND a.deleted_at IS NULL";
// Live bookings of employee ?1 other than ?2 that overlap the slot [?4, ?3): half-open, so
// back-to-back bookings never conflict.
inline constexpr std::string_view kConflictsWhere =
    " WHERE a.deleted_at IS NULL AND a.status != 'cancelled' AND a.employee_id = ?1 "
    "AND a.id != ?2 AND a.start_at < ?3 AND a.end_at > ?4 ORDER BY a.start_at";
}  // namespace sql

// One row of the appointment select, column by column.
Appointment row_to_appt(const Row& r);

Result<std::vector<Appointment>> list(Db& db, const std::string& from, const std::string& to);
// A live appointment, or none (also when the read itself fails).
std::optional<Appointment> get(Db& db, int64_t id);
// The double-booking check: advice for the page, never enforced by create or update.
Result<std::vector<Appointment>> conflicts(Db& db, int64_t employee_id, const std::string& start_at,
                                           const std::string& end_at,
                                           std::optional<int64_t> exclude_id);
Result<int64_t> create(Db& db, const NewAppointment& in);
// Changes customer, employee, title, notes and times; the ticket link and status stay.
Status update(Db& db, int64_t id, const NewAppointment& in);
Status set_status(Db& db, int64_t id, const std::string& status);
Status remove(Db& db, int64_t id);  // `delete` is a keyword: soft delete
// Makes a repair ticket for the appointment's customer and links it, in one transaction.
Result<int64_t> to_ticket(Db& db, int64_t appointment_id, std::optional<int64_t> created_by);

}  // namespace scheduling
}  // namespace corvane
