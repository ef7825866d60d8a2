#include "scheduling.hpp"

#include "json.hpp"
#include "tickets.hpp"

namespace corvane {

void decode_into(const json& j, NewAppointment& a) {
  codec::Fields f(j, "struct NewAppointment");
  f.req("customer_id", a.customer_id);
  f.req("ticket_id", a.ticket_id);
  f.req("employee_id", a.employee_id);
  f.req("title", a.title);
  f.req("notes", a.notes);
  f.req("start_at", a.start_at);
  f.req("end_at", a.end_at);
  f.req("status", a.status);
}

void to_json(ojson& j, const Appointment& a) {
  codec::Members(j, 11)
      .add("id", a.id)
      .add("customer_id", a.customer_id)
      .add("customer_name", a.customer_name)
      .add("ticket_id", a.ticket_id)
      .add("employee_id", a.employee_id)
      .add("employee_name", a.employee_name)
      .add("title", a.title)
      .add("notes", a.notes)
      .add("start_at", a.start_at)
      .add("end_at", a.end_at)
      .add("status", a.status);
}

namespace scheduling {
namespace {

// Each read as one text, so the connection's statement cache keeps it prepared.
const std::string kListSql = std::string(sql::kSelect) + std::string(sql::kListWhere);
const std::string kGetSql = std::string(sql::kSelect) + std::string(sql::kGetWhere);
const std::string kConflictsSql = std::string(sql::kSelect) + std::string(sql::kConflictsWhere);

// The times are never parsed, but a slot that ends where it starts, or before, is a typing
// slip that would hide the booking from the double-booking check; text order is time order.
Status check_times(const NewAppointment& in) {
  if (in.end_at <= in.start_at) return fail("The appointment must end after it starts.");
  return {};
}

}  // namespace

Appointment row_to_appt(const Row& r) {
  return Appointment{r.i64(0),     r.opt_i64(1),  r.opt_text(2), r.opt_i64(3),
                     r.opt_i64(4), r.opt_text(5), r.text(6),     r.opt_text(7),
                     r.text(8),    r.text(9),     r.text(10)};
}

Result<std::vector<Appointment>> list(Db& db, const std::string& from, const std::string& to) {
  return db.with([&](Conn& c) { return c.query(kListSql, row_to_appt, from, to); });
}

std::optional<Appointment> get(Db& db, int64_t id) {
  auto r = db.with([&](Conn& c) { return c.query_opt(kGetSql, row_to_appt, id); });
  if (!r) return std::nullopt;
  return *r;
}

Result<std::vector<Appointment>> conflicts(Db& db, int64_t employee_id, const std::string& start_at,
                                           const std::string& end_at,
                                           std::optional<int64_t> exclude_id) {
  return db.with([&](Conn& c) {
    return c.query(kConflictsSql, row_to_appt, employee_id, exclude_id.value_or(-1), end_at,
                   start_at);
  });
}

Result<int64_t> create(Db& db, const NewAppointment& in) {
  TRY(check_times(in));
  return db.with([&](Conn& c) -> Result<int64_t> {
    // The table's CHECK constraint is the judge of the status word.
    TRY(c.exec(
        "INSERT INTO appointments (customer_id, ticket_id, employee_id, title, notes, start_at, "
        "end_at, status) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        in.customer_id, in.ticket_id, in.employee_id, in.title, in.notes, in.start_at, in.end_at,
        in.status.value_or("booked")));
    return c.last_insert_id();
  });
}

Status update(Db& db, int64_t id, const NewAppointment& in) {
  TRY(check_times(in));
  return db.with([&](Conn& c) -> Status {
    // The status moves only through set_status and the ticket link only through conversion;
    // the reminder flag stays too, so moving a reminded appointment does not remind again.
    TRY(c.exec(
        "UPDATE appointments SET customer_id = ?2, employee_id = ?3, title = ?4, notes = ?5, "
        "start_at = ?6, end_at = ?7, updated_at = datetime('now') WHERE id = ?1",
        id, in.customer_id, in.employee_id, in.title, in.notes, in.start_at, in.end_at));
    return {};
  });
}

Status set_status(Db& db, int64_t id, const std::string& status) {
  return db.with([&](Conn& c) -> Status {
    TRY(c.exec("UPDATE appointments SET status = ?2, updated_at = datetime('now') WHERE id = ?1",
               id, status));
    return {};
  });
}

Status remove(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    TRY(c.exec("UPDATE appointments SET deleted_at = datetime('now') WHERE id = ?1", id));
    return {};
  });
}

Result<int64_t> to_ticket(Db& db, int64_t appointment_id, std::optional<int64_t> created_by) {
  return db.with([&](Conn& c) -> Result<int64_t> {
    // The ticket and the appointment's link to it stand or fall together: a failure leaves no
    // ticket behind, and a linked appointment is refused, so a retry never makes a second one.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    auto found = c.query_opt(kGetSql, row_to_appt, appointment_id);
    if (!found || !*found) return fail("appointment not found");
    const Appointment& a = **found;
    if (!a.customer_id) return fail("appointment has no customer");
    if (a.ticket_id) return fail("appointment already has a ticket");

    NewTicket t;
    t.customer_id = *a.customer_id;
    t.reported_fault = a.title;
    t.assigned_employee_id = a.employee_id;
    t.created_by = created_by;
    TRY_ASSIGN(int64_t ticket_id, tickets::create_in(c, t));
    TRY(c.exec(
        "UPDATE appointments SET ticket_id = ?2, status = 'arrived', updated_at = datetime('now') "
        "WHERE id = ?1",
        appointment_id, ticket_id));
    TRY(tx.commit());
    // No customer message: the customer is at the counter when the booking becomes a repair.
    return ticket_id;
  });
}

}  // namespace scheduling
}  // namespace corvane
