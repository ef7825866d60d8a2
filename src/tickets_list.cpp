// The reading side of tickets: lists, one ticket with its timeline, statuses, dashboard counts.
#include "assets.hpp"
#include "text.hpp"
#include "tickets.hpp"
#include "tickets_sql.hpp"

namespace corvane {

using codec::Members;

void to_json(ojson& j, const TicketStatus& s) {
  // The three workflow flags go out as JSON booleans beside the key, label and colour.
  j = ojson{{"key", s.key},
            {"label", s.label},
            {"is_initial", s.is_initial},
            {"is_ready", s.is_ready},
            {"is_terminal", s.is_terminal},
            {"color", s.color}};
}

void to_json(ojson& j, const TicketEvent& e) {
  Members(j, 6)
      .add("kind", e.kind)
      .add("from_status", e.from_status)
      .add("to_status", e.to_status)
      .add("note", e.note)
      .add("employee_name", e.employee_name)
      .add("created_at", e.created_at);
}

void to_json(ojson& j, const TicketListItem& t) {
  Members(j, 12)
      .add("id", t.id)
      .add("number", t.number)
      .add("customer_id", t.customer_id)
      .add("customer_name", t.customer_name)
      .add("asset_name", t.asset_name)
      .add("status_key", t.status_key)
      .add("status_label", t.status_label)
      .add("status_color", t.status_color)
      .add("priority", t.priority)
      .add("promised_at", t.promised_at)
      .add("assigned_name", t.assigned_name)
      .add("created_at", t.created_at);
}

void to_json(ojson& j, const TicketDetail& t) {
  Members(j, 22)
      .add("id", t.id)
      .add("number", t.number)
      .add("status_key", t.status_key)
      .add("status_label", t.status_label)
      .add("status_color", t.status_color)
      .add("priority", t.priority)
      .add("reported_fault", t.reported_fault)
      .add("diagnosis", t.diagnosis)
      .add("promised_at", t.promised_at)
      .add("created_at", t.created_at)
      .add("closed_at", t.closed_at)
      .add("customer_id", t.customer_id)
      .add("customer_name", t.customer_name)
      .add("customer_phone", t.customer_phone)
      .add("customer_email", t.customer_email)
      .add("asset_id", t.asset_id)
      .add("asset_name", t.asset_name)
      .add("asset_type_label", t.asset_type_label)
      .add("asset_fields", t.asset_fields)
      .add("assigned_employee_id", t.assigned_employee_id)
      .add("assigned_name", t.assigned_name)
      .add("events", t.events);
}

void to_json(ojson& j, const DashboardCounts& c) {
  j = ojson{{"open", c.open}, {"ready", c.ready}};
}

namespace tickets {
namespace sql {

// Builds the ticket list statement from kListSelect. Every added condition starts with AND, so it
// extends the select's WHERE clause.
ListQuery list_query(const std::optional<std::string>& filter,
                     const std::optional<std::string>& search) {
  // The user's texts go into bound parameters; only fixed conditions are added to the SQL.
  ListQuery q{std::string(kListSelect), {}};
  // A missing, empty or "all" filter adds no condition. "active" keeps tickets whose status is not
  // terminal, and any other word is taken as one status key.
  if (filter && !filter->empty() && *filter != "all") {
    if (*filter == "active") {
      q.text += " AND s.is_terminal = 0";
    } else {
      // The filter is always the first value pushed, so its number is fixed at ?1.
      q.text += " AND t.status_key = ?1";
      q.params.push_back(*filter);
    }
  }
  if (search) {
    std::string needle = text::trim(*search);
    if (!needle.empty()) {
      // One pattern, bound once, against the customer's name, the item's name, the fault and
      // the number. The names are matched in their own tables first, so a ticket that does
      // not match is passed over without being joined to anything.
      std::string p = "?";
      // The search takes the next free number. With a status filter, params already holds one
      // value, so p is "?2"; without one it is "?1". All four LIKE tests reuse that number, so
      // only one value is pushed.
      p += std::to_string(q.params.size() + 1);
      q.text.append(" AND (t.customer_id IN (SELECT id FROM customers WHERE name LIKE ")
          .append(p)
          .append(") OR t.asset_id IN (SELECT id FROM assets WHERE name LIKE ")
          .append(p)
          .append(") OR t.reported_fault LIKE ")
          .append(p)
          .append(" OR CAST(t.number AS TEXT) LIKE ")
          .append(p)
          .append(")");
      // The text is wrapped in % on both sides so it may match anywhere in each column; a search
      // that trims to nothing adds no condition at all.
      q.params.push_back("%" + needle + "%");
    }
  }
  // kListLimit is appended as a number rather than bound, so it takes no parameter number.
  q.text += " ORDER BY t.created_at DESC LIMIT " + std::to_string(kListLimit);
  return q;
}

}  // namespace sql

// The indices follow the column order of kListSelect; list and list_by_customer both map their
// rows through this.
TicketListItem row_to_list_item(const Row& r) {
  return TicketListItem{r.i64(0),  r.i64(1),  r.i64(2),  r.text(3),     r.opt_text(4),  r.text(5),
                        r.text(6), r.text(7), r.text(8), r.opt_text(9), r.opt_text(10), r.text(11)};
}

Result<std::vector<TicketListItem>> list(Db& db, const std::optional<std::string>& filter,
                                         const std::optional<std::string>& search) {
  // The statement text is built before db.with, so only preparing, binding and stepping run inside
  // it.
  sql::ListQuery q = sql::list_query(filter, search);
  return db.with([&](Conn& c) -> Result<std::vector<TicketListItem>> {
    TRY_ASSIGN(Stmt st, c.prepare(q.text));
    // Parameters are numbered from 1, so params[0] binds to ?1. The first failing bind ends the
    // call with its error.
    for (size_t i = 0; i < q.params.size(); ++i) TRY(st.bind(static_cast<int>(i + 1), q.params[i]));
    std::vector<TicketListItem> out;
    // Reserving kListLimit covers the largest result the LIMIT allows.
    out.reserve(kListLimit);
    for (;;) {
      TRY_ASSIGN(bool more, st.step());
      if (!more) break;
      out.push_back(row_to_list_item(st.row()));
    }
    return out;
  });
}

Result<std::vector<TicketListItem>> list_by_customer(Db& db, int64_t customer_id) {
  // Unlike list, this adds no LIMIT and orders by ticket number, highest number first.
  std::string text =
      std::string(sql::kListSelect) + " AND t.customer_id = ?1 ORDER BY t.number DESC";
  // query binds customer_id as ?1 and maps every row with row_to_list_item.
  return db.with([&](Conn& c) { return c.query(text, row_to_list_item, customer_id); });
}

namespace {

// The column indices follow kDetail's select list. events is left empty here and is filled by get.
TicketDetail row_to_detail(const Row& r) {
  TicketDetail d;
  d.id = r.i64(0);
  d.number = r.i64(1);
  d.status_key = r.text(2);
  d.status_label = r.text(3);
  d.status_color = r.text(4);
  d.priority = r.text(5);
  d.reported_fault = r.opt_text(6);
  d.diagnosis = r.opt_text(7);
  d.promised_at = r.opt_text(8);
  d.created_at = r.text(9);
  d.closed_at = r.opt_text(10);
  d.customer_id = r.i64(11);
  d.customer_name = r.text(12);
  d.customer_phone = r.opt_text(13);
  d.customer_email = r.opt_text(14);
  d.asset_id = r.opt_i64(15);
  d.asset_name = r.opt_text(16);
  d.asset_type_label = r.opt_text(17);
  // Field values that do not read as JSON show as none rather than failing the whole ticket.
  d.asset_fields = assets::parse_stored(r.opt_text(18));
  d.assigned_employee_id = r.opt_i64(19);
  d.assigned_name = r.opt_text(20);
  return d;
}

TicketEvent row_to_event(const Row& r) {
  return TicketEvent{r.text(0),     r.opt_text(1), r.opt_text(2),
                     r.opt_text(3), r.opt_text(4), r.text(5)};
}

}  // namespace

Result<std::optional<TicketDetail>> get(Db& db, int64_t id) {
  // The ticket and its events are read under one hold of the lock, so the timeline always
  // belongs to the state that was read.
  return db.with([&](Conn& c) -> Result<std::optional<TicketDetail>> {
    TRY_ASSIGN(auto found, c.query_opt(sql::kDetail, row_to_detail, id));
    // A missing or soft-deleted ticket gives an empty optional rather than an error, since kDetail
    // only matches live tickets.
    if (!found) return std::nullopt;
    // Events come oldest first, with ties broken by id as kEvents orders them; a failure here
    // fails the whole read.
    TRY_ASSIGN(found->events, c.query(sql::kEvents, row_to_event, id));
    return found;
  });
}

Result<std::vector<TicketStatus>> list_statuses(Db& db) {
  return db.with([](Conn& c) {
    return c.query(
        "SELECT key, label, is_initial, is_ready, is_terminal, color FROM ticket_statuses "
        "ORDER BY sort_order",
        [](const Row& r) {
          // Statuses are returned in their configured sort_order, with the three flags read as
          // booleans.
          return TicketStatus{r.text(0), r.text(1), r.flag(2), r.flag(3), r.flag(4), r.text(5)};
        });
  });
}

Result<DashboardCounts> dashboard_counts(Db& db) {
  return db.with([](Conn& c) -> Result<DashboardCounts> {
    // Both queries give a single COUNT(*) row, so one mapper reading column 0 serves both.
    auto count = [](const Row& r) { return r.i64(0); };
    DashboardCounts out;
    // Open counts live tickets in non-terminal statuses, and ready counts live tickets in statuses
    // flagged is_ready.
    TRY_ASSIGN(out.open, c.query_one(sql::kOpenCount, count));
    TRY_ASSIGN(out.ready, c.query_one(sql::kReadyCount, count));
    return out;
  });
}

}  // namespace tickets
}  // namespace corvane
