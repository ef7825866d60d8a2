// The reading side of tickets: lists, one ticket with its timeline, statuses, dashboard counts.
#include "text.hpp"
#include "tickets.hpp"

namespace corvane {

void to_json(ojson& j, const TicketStatus& s) {
  j = ojson{{"key", s.key},
            {"label", s.label},
            {"is_initial", s.is_initial},
            {"is_ready", s.is_ready},
            {"is_terminal", s.is_terminal},
            {"color", s.color}};
}

void to_json(ojson& j, const TicketEvent& e) {
  j = ojson{{"kind", e.kind},
            {"from_status", codec::encode(e.from_status)},
            {"to_status", codec::encode(e.to_status)},
            {"note", codec::encode(e.note)},
            {"employee_name", codec::encode(e.employee_name)},
            {"created_at", e.created_at}};
}

void to_json(ojson& j, const TicketListItem& t) {
  j = ojson{{"id", t.id},
            {"number", t.number},
            {"customer_id", t.customer_id},
            {"customer_name", t.customer_name},
            {"asset_name", codec::encode(t.asset_name)},
            {"status_key", t.status_key},
            {"status_label", t.status_label},
            {"status_color", t.status_color},
            {"priority", t.priority},
            {"promised_at", codec::encode(t.promised_at)},
            {"assigned_name", codec::encode(t.assigned_name)},
            {"created_at", t.created_at}};
}

void to_json(ojson& j, const TicketDetail& t) {
  j = ojson{{"id", t.id},
            {"number", t.number},
            {"status_key", t.status_key},
            {"status_label", t.status_label},
            {"status_color", t.status_color},
            {"priority", t.priority},
            {"reported_fault", codec::encode(t.reported_fault)},
            {"diagnosis", codec::encode(t.diagnosis)},
            {"promised_at", codec::encode(t.promised_at)},
            {"created_at", t.created_at},
            {"closed_at", codec::encode(t.closed_at)},
            {"customer_id", t.customer_id},
            {"customer_name", t.customer_name},
            {"customer_phone", codec::encode(t.customer_phone)},
            {"customer_email", codec::encode(t.customer_email)},
            {"asset_id", codec::encode(t.asset_id)},
            {"asset_name", codec::encode(t.asset_name)},
            {"asset_type_label", codec::encode(t.asset_type_label)},
            {"asset_fields", codec::encode(t.asset_fields)},
            {"assigned_employee_id", codec::encode(t.assigned_employee_id)},
            {"assigned_name", codec::encode(t.assigned_name)},
            {"events", codec::encode(t.events)}};
}

void to_json(ojson& j, const DashboardCounts& c) {
  j = ojson{{"open", c.open}, {"ready", c.ready}};
}

namespace tickets {
namespace {

// Live tickets with their customer, status, item and technician. Deleted customers, items and
// employees still give their names: the ticket is what is live here.
constexpr std::string_view kListSelect =
    "SELECT t.id, t.number, c.id, c.name, a.name, t.status_key, s.label, s.color, t.priority, "
    "t.promised_at, e.name, t.created_at "
    "FROM tickets t "
    "JOIN customers c ON c.id = t.customer_id "
    "JOIN ticket_statuses s ON s.key = t.status_key "
    "LEFT JOIN assets a ON a.id = t.asset_id "
    "LEFT JOIN employees e ON e.id = t.assigned_employee_id "
    "WHERE t.deleted_at IS NULL";

// The four LIKE terms share one pattern, bound once as parameter `index`.
std::string search_condition(int index) {
  std::string p = std::to_string(index);
  std::string out = " AND (";
  for (const char* column : {"c.name", "a.name", "t.reported_fault", "CAST(t.number AS TEXT)"}) {
    if (out.size() > 6) out += " OR ";
    out.append(column).append(" LIKE ?").append(p);
  }
  return out += ")";
}

}  // namespace

TicketListItem row_to_list_item(const Row& r) {
  return TicketListItem{r.i64(0),      r.i64(1),  r.i64(2),      r.text(3),
                        r.opt_text(4), r.text(5), r.text(6),     r.text(7),
                        r.text(8),     r.opt_text(9), r.opt_text(10), r.text(11)};
}

Result<std::vector<TicketListItem>> list(Db& db, const std::optional<std::string>& filter,
                                         const std::optional<std::string>& search) {
  // The user's text goes into a bound parameter; only fixed conditions are added to the SQL.
  std::string sql(kListSelect);
  std::optional<std::string> status_param;
  if (filter && !filter->empty() && *filter != "all") {
    if (*filter == "active") {
      sql += " AND s.is_terminal = 0";
    } else {
      sql += " AND t.status_key = ?1";
      status_param = *filter;
    }
  }
  std::optional<std::string> pattern;
  if (search) {
    std::string needle = text::trim(*search);
    if (!needle.empty()) {
      pattern = "%" + needle + "%";
      sql += search_condition(status_param ? 2 : 1);
    }
  }
  sql += " ORDER BY t.created_at DESC LIMIT " + std::to_string(kListLimit);
  return db.with([&](Conn& c) {
    if (status_param && pattern) return c.query(sql, row_to_list_item, *status_param, *pattern);
    if (status_param) return c.query(sql, row_to_list_item, *status_param);
    if (pattern) return c.query(sql, row_to_list_item, *pattern);
    return c.query(sql, row_to_list_item);
  });
}

Result<std::vector<TicketListItem>> list_by_customer(Db& db, int64_t customer_id) {
  std::string sql = std::string(kListSelect) + " AND t.customer_id = ?1 ORDER BY t.number DESC";
  return db.with([&](Conn& c) { return c.query(sql, row_to_list_item, customer_id); });
}

namespace {

// Stored field values are JSON text; text that does not read as JSON shows as no values
// rather than failing the whole ticket.
json parse_fields(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  json v = json::parse(*text, nullptr, false);
  if (v.is_discarded()) return nullptr;
  return v;
}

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
  d.asset_fields = parse_fields(r.opt_text(18));
  d.assigned_employee_id = r.opt_i64(19);
  d.assigned_name = r.opt_text(20);
  return d;
}

TicketEvent row_to_event(const Row& r) {
  return TicketEvent{r.text(0), r.opt_text(1), r.opt_text(2),
                     r.opt_text(3), r.opt_text(4), r.text(5)};
}

}  // namespace

Result<std::optional<TicketDetail>> get(Db& db, int64_t id) {
  // The ticket and its events are read under one hold of the lock, so the timeline always
  // belongs to the state that was read.
  return db.with([&](Conn& c) -> Result<std::optional<TicketDetail>> {
    TRY_ASSIGN(auto found,
               c.query_opt(
                   "SELECT t.id, t.number, t.status_key, s.label, s.color, t.priority, "
                   "t.reported_fault, t.diagnosis, t.promised_at, t.created_at, t.closed_at, "
                   "c.id, c.name, c.phone, c.email, a.id, a.name, at.label, a.fields, "
                   "t.assigned_employee_id, e.name "
                   "FROM tickets t "
                   "JOIN customers c ON c.id = t.customer_id "
                   "JOIN ticket_statuses s ON s.key = t.status_key "
                   "LEFT JOIN assets a ON a.id = t.asset_id "
                   "LEFT JOIN asset_types at ON at.id = a.asset_type_id "
                   "LEFT JOIN employees e ON e.id = t.assigned_employee_id "
                   "WHERE t.id = ?1 AND t.deleted_at IS NULL",
                   row_to_detail, id));
    if (!found) return std::nullopt;
    TRY_ASSIGN(found->events,
               c.query("SELECT ev.kind, ev.from_status, ev.to_status, ev.note, e.name, "
                       "ev.created_at FROM ticket_events ev "
                       "LEFT JOIN employees e ON e.id = ev.employee_id "
                       "WHERE ev.ticket_id = ?1 ORDER BY ev.created_at, ev.id",
                       row_to_event, id));
    return found;
  });
}

Result<std::vector<TicketStatus>> list_statuses(Db& db) {
  return db.with([](Conn& c) {
    return c.query(
        "SELECT key, label, is_initial, is_ready, is_terminal, color FROM ticket_statuses "
        "ORDER BY sort_order",
        [](const Row& r) {
          return TicketStatus{r.text(0), r.text(1), r.flag(2), r.flag(3), r.flag(4), r.text(5)};
        });
  });
}

Result<DashboardCounts> dashboard_counts(Db& db) {
  return db.with([](Conn& c) -> Result<DashboardCounts> {
    auto count = [](const Row& r) { return r.i64(0); };
    DashboardCounts out;
    TRY_ASSIGN(out.open, c.query_one("SELECT COUNT(*) FROM tickets t "
                                     "JOIN ticket_statuses s ON s.key = t.status_key "
                                     "WHERE t.deleted_at IS NULL AND s.is_terminal = 0",
                                     count));
    TRY_ASSIGN(out.ready, c.query_one("SELECT COUNT(*) FROM tickets t "
                                      "JOIN ticket_statuses s ON s.key = t.status_key "
                                      "WHERE t.deleted_at IS NULL AND s.is_ready = 1",
                                      count));
    return out;
  });
}

}  // namespace tickets
}  // namespace corvane
