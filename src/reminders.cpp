#include "reminders.hpp"

#include "json.hpp"

namespace corvane {

void decode_into(const json& j, NewReminder& r) {
  codec::Fields f(j, "struct NewReminder");
  f.req("customer_id", r.customer_id);
  f.req("asset_id", r.asset_id);
  f.req("title", r.title);
  f.req("note", r.note);
  f.req("due_at", r.due_at);
  f.req("recurrence_months", r.recurrence_months);
}

void to_json(ojson& j, const Reminder& r) {
  codec::Members(j, 10)
      .add("id", r.id)
      .add("customer_id", r.customer_id)
      .add("customer_name", r.customer_name)
      .add("asset_name", r.asset_name)
      .add("title", r.title)
      .add("note", r.note)
      .add("due_at", r.due_at)
      .add("status", r.status)
      .add("overdue", r.overdue)
      .add("recurrence_months", r.recurrence_months);
}

namespace reminders {
namespace {

// Each list as one text, so the connection's statement cache keeps it prepared.
const std::string kOpenSql = std::string(sql::kSelect) + std::string(sql::kOpenWhere);
const std::string kCustomerSql = std::string(sql::kSelect) + std::string(sql::kCustomerWhere);

// What a successor copies from the reminder marked done.
struct Template {
  std::optional<int64_t> customer_id;
  std::optional<int64_t> asset_id;
  std::string title;
  std::optional<std::string> note;
  std::string due_at;
  std::optional<int64_t> recurrence_months;
  std::string status;
};

}  // namespace

Reminder row_to_reminder(const Row& r) {
  // The select yields overdue before status; the record keeps the reply's order.
  return Reminder{r.i64(0),      r.opt_i64(1), r.opt_text(2), r.opt_text(3), r.text(4),
                  r.opt_text(5), r.text(6),    r.text(8),     r.flag(7),     r.opt_i64(9)};
}

Result<std::vector<Reminder>> list_open(Db& db) {
  return db.with([&](Conn& c) { return c.query(kOpenSql, row_to_reminder); });
}

Result<std::vector<Reminder>> list_for_customer(Db& db, int64_t customer_id) {
  return db.with([&](Conn& c) { return c.query(kCustomerSql, row_to_reminder, customer_id); });
}

Result<int64_t> create(Db& db, const NewReminder& in) {
  return db.with([&](Conn& c) -> Result<int64_t> {
    TRY(
        c.exec("INSERT INTO service_reminders (customer_id, asset_id, title, note, due_at, "
               "recurrence_months) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
               in.customer_id, in.asset_id, in.title, in.note, in.due_at, in.recurrence_months));
    return c.last_insert_id();
  });
}

Status update(Db& db, int64_t id, const NewReminder& in) {
  return db.with([&](Conn& c) -> Status {
    // A reminder never changes owner through an edit: customer and item are not written.
    TRY(c.exec(
        "UPDATE service_reminders SET title = ?2, note = ?3, due_at = ?4, recurrence_months = ?5, "
        "updated_at = datetime('now') WHERE id = ?1",
        id, in.title, in.note, in.due_at, in.recurrence_months));
    return {};
  });
}

Status set_status(Db& db, int64_t id, const std::string& status) {
  return db.with([&](Conn& c) -> Status {
    // Done and its successor stand or fall together: were the successor refused after the
    // status was stored, a repeating chain would end without anybody noticing.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    std::optional<Template> old;
    if (status == "done") {
      TRY_ASSIGN(old, c.query_one(
                          "SELECT customer_id, asset_id, title, note, due_at, recurrence_months, "
                          "status FROM service_reminders WHERE id = ?1",
                          [](const Row& r) {
                            return Template{r.opt_i64(0), r.opt_i64(1), r.text(2), r.opt_text(3),
                                            r.text(4),    r.opt_i64(5), r.text(6)};
                          },
                          id));
    }
    TRY(c.exec(
        "UPDATE service_reminders SET status = ?2, updated_at = datetime('now') WHERE id = ?1", id,
        status));
    // Only a reminder that was not done yet repeats, so marking it done twice adds nothing.
    if (old && old->status != "done" && old->recurrence_months.value_or(0) > 0) {
      // The engine's month arithmetic on the old due date: a day missing from the target month
      // rolls over into the next (31 January plus one month is 3 March).
      TRY(c.exec(
          "INSERT INTO service_reminders (customer_id, asset_id, title, note, due_at, "
          "recurrence_months, status) VALUES (?1, ?2, ?3, ?4, date(?5, '+' || ?6 || ' months'), "
          "?6, 'open')",
          old->customer_id, old->asset_id, old->title, old->note, old->due_at,
          old->recurrence_months));
    }
    return tx.commit();
  });
}

Status remove(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    TRY(c.exec("UPDATE service_reminders SET deleted_at = datetime('now') WHERE id = ?1", id));
    return {};
  });
}

Result<int64_t> due_soon_count(Db& db) {
  return db.with([&](Conn& c) {
    return c.query_one(sql::kDueSoonCount, [](const Row& r) { return r.i64(0); });
  });
}

}  // namespace reminders
}  // namespace corvane
