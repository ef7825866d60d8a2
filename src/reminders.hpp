#pragma once
// Service reminders: follow-ups per customer and item with a due date, optionally repeating
// every N months. They are only stored and listed; nothing sends them to the customer.
//
// Due dates are plain "YYYY-MM-DD" texts compared with the engine's local date.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct NewReminder {
  std::optional<int64_t> customer_id;
  std::optional<int64_t> asset_id;
  std::string title;
  std::optional<std::string> note;
  std::string due_at;
  std::optional<int64_t> recurrence_months;  // none, 0 or negative: does not repeat
};
void decode_into(const json& j, NewReminder& r);

struct Reminder {
  int64_t id = 0;
  std::optional<int64_t> customer_id;
  std::optional<std::string> customer_name;
  std::optional<std::string> asset_name;
  std::string title;
  std::optional<std::string> note;
  std::string due_at;
  std::string status;
  bool overdue = false;  // due before today, whatever the status
  std::optional<int64_t> recurrence_months;
};
void to_json(ojson& j, const Reminder& r);

namespace reminders {

namespace sql {
// Live reminders with their customer's and item's names (left joins that ignore deletion).
// Columns: id, customer_id, customer name, asset name, title, note, due_at, overdue, status,
// recurrence_months.
inline constexpr std::string_view kSelect =
    "SELECT sr.id, sr.customer_id, c.name, a.name, sr.title, sr.note, sr.due_at, "
    "(sr.due_at < date('now', 'localtime')) AS overdue, sr.status, sr.recurrence_months "
    "FROM service_reminders sr LEFT JOIN customers c ON c.id = sr.customer_id "
    "LEFT JOIN assets a ON a.id = sr.asset_id WHERE sr.deleted_at IS NULL";
inline constexpr std::string_view kOpenWhere =
    " AND sr.status = 'open' ORDER BY sr.due_at LIMIT 200";
inline constexpr std::string_view kCustomerWhere =
    " AND sr.customer_id = ?1 ORDER BY sr.status, sr.due_at";
// Open reminders due within a week from today, overdue ones included.
inline constexpr std::string_view kDueSoonCount =
    "SELECT COUNT(*) FROM service_reminders WHERE deleted_at IS NULL AND status = 'open' "
    "AND due_at <= date('now', 'localtime', '+7 days')";
}  // namespace sql

// One row of the reminder select, column by column.
Reminder row_to_reminder(const Row& r);

// The 200 open reminders due first.
Result<std::vector<Reminder>> list_open(Db& db);
// All of a customer's live reminders by status text, then due date.
Result<std::vector<Reminder>> list_for_customer(Db& db, int64_t customer_id);
Result<int64_t> create(Db& db, const NewReminder& in);
// Changes title, note, due date and repeat; the owner and the status stay.
Status update(Db& db, int64_t id, const NewReminder& in);
// Marking a repeating reminder done also creates its successor, in one transaction.
Status set_status(Db& db, int64_t id, const std::string& status);
Status remove(Db& db, int64_t id);  // `delete` is a keyword: soft delete
Result<int64_t> due_soon_count(Db& db);

}  // namespace reminders
}  // namespace corvane
