// The writing side of tickets: create, edit, status changes, notes, soft delete.
#include "tickets.hpp"

#include "tickets_sql.hpp"

namespace corvane {

void decode_into(const json& j, NewTicket& t) {
  codec::Fields f(j, "struct NewTicket");
  f.req("customer_id", t.customer_id);
  f.req("asset_id", t.asset_id);
  f.req("reported_fault", t.reported_fault);
  f.req("priority", t.priority);
  f.req("assigned_employee_id", t.assigned_employee_id);
  f.req("promised_at", t.promised_at);
  f.req("created_by", t.created_by);
}

void decode_into(const json& j, TicketEdit& t) {
  codec::Fields f(j, "struct TicketEdit");
  f.req("reported_fault", t.reported_fault);
  f.req("diagnosis", t.diagnosis);
  f.req("priority", t.priority);
  f.req("assigned_employee_id", t.assigned_employee_id);
  f.req("promised_at", t.promised_at);
}

namespace tickets {
namespace {

// Whatever goes wrong reading the initial status (no flagged row, or the query itself), the
// caller cannot create a ticket, and this phrase says why.
Result<std::string> initial_status(Conn& c) {
  auto r = c.query_opt(sql::kInitialStatus, [](const Row& row) { return row.text(0); });
  if (!r || !*r) return fail("no initial status configured");
  return std::move(**r);
}

}  // namespace

Result<int64_t> create_in(Conn& c, const NewTicket& in) {
  TRY_ASSIGN(int64_t number, db::next_number(c, "ticket_number", "tickets"));
  TRY_ASSIGN(std::string status, initial_status(c));
  // The table's CHECK constraint is the judge of the priority word.
  std::string priority = in.priority.value_or("normal");
  TRY(c.exec(sql::kInsertTicket, number, in.customer_id, in.asset_id, status, priority,
             in.reported_fault, in.promised_at, in.assigned_employee_id, in.created_by));
  int64_t id = c.last_insert_id();
  TRY(c.exec(sql::kInsertCreatedEvent, id, in.created_by, status));
  return id;
}

Result<int64_t> create(Db& db, const NewTicket& in) {
  return db.with([&](Conn& c) -> Result<int64_t> {
    // Any failure below drops the transaction, so the counter, the ticket and its event are
    // undone together and the next ticket gets the same number.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY_ASSIGN(int64_t id, create_in(c, in));
    TRY(tx.commit());
    return id;
  });
}

Status update(Db& db, int64_t id, const TicketEdit& e) {
  return db.with([&](Conn& c) -> Status {
    TRY(c.exec(
        "UPDATE tickets SET reported_fault = ?2, diagnosis = ?3, priority = ?4, "
        "assigned_employee_id = ?5, promised_at = ?6 WHERE id = ?1 AND deleted_at IS NULL",
        id, e.reported_fault, e.diagnosis, e.priority, e.assigned_employee_id, e.promised_at));
    return {};
  });
}

Status set_status(Db& db, int64_t id, const std::string& status_key,
                  std::optional<int64_t> employee_id) {
  return db.with([&](Conn& c) -> Status {
    // The new status and its timeline event stand or fall together: a ticket must never show
    // a status that its timeline cannot explain.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // Deleted tickets are found too: staff may still move them.
    TRY_ASSIGN(std::string current, c.query_one(
                                        "SELECT status_key FROM tickets WHERE id = ?1",
                                        [](const Row& r) { return r.text(0); }, id));
    if (current == status_key) return {};
    TRY_ASSIGN(bool terminal, c.query_one(
                                  "SELECT is_terminal FROM ticket_statuses WHERE key = ?1",
                                  [](const Row& r) { return r.flag(0); }, status_key));
    TRY(
        c.exec("UPDATE tickets SET status_key = ?2, "
               "closed_at = CASE WHEN ?3 THEN datetime('now') ELSE NULL END, "
               "updated_at = datetime('now') WHERE id = ?1",
               id, status_key, terminal));
    TRY(
        c.exec("INSERT INTO ticket_events (ticket_id, employee_id, kind, from_status, to_status) "
               "VALUES (?1, ?2, 'status', ?3, ?4)",
               id, employee_id, current, status_key));
    return tx.commit();
  });
}

Status add_note(Db& db, int64_t id, std::optional<int64_t> employee_id, const std::string& note) {
  return db.with([&](Conn& c) -> Status {
    TRY(
        c.exec("INSERT INTO ticket_events (ticket_id, employee_id, kind, note) VALUES (?1, ?2, "
               "'note', ?3)",
               id, employee_id, note));
    return {};
  });
}

Status remove(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    TRY(c.exec("UPDATE tickets SET deleted_at = datetime('now') WHERE id = ?1", id));
    return {};
  });
}

}  // namespace tickets
}  // namespace corvane
