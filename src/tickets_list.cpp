// The reading side of tickets: lists, one ticket with its timeline, statuses, dashboard counts.
#include "text.hpp"
#include "tickets.hpp"
#include "tickets_sql.hpp"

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
namespace sql {

ListQuery list_query(const std::optional<std::string>& filter,
                     const std::optional<std::string>& search) {
  // The user's texts go into bound parameters; only fixed conditions are added to the SQL.
  ListQuery q{std::string(kListSelect), {}};
  if (filter && !filter->empty() && *filter != "all") {
    if (*filter == "active") {
      q.text += " AND s.is_terminal = 0";
    } else {
      q.text += " AND t.status_key = ?1";
      q.params.push_back(*filter);
    }
  }
  if (search) {
    std::string needle = text::trim(*search);
    if (!needle.empty()) {
      // The four LIKE terms share one pattern, bound once.
      std::string p = std::to_string(q.params.size() + 1);
      q.text += " AND (";
      const char* columns[] = {"c.name", "a.name", "t.reported_fault", "CAST(t.number AS TEXT)"};
      for (const char* column : columns) {
        if (column != columns[0]) q.text += " OR ";
        q.text.append(column).append(" LIKE ?").append(p);
      }
      q.text += ")";
      q.params.push_back("%" + needle + "%");
    }
  }
  q.text += " ORDER BY t.created_at DESC LIMIT " + std::to_string(kListLimit);
  return q;
}

}  // namespace sql

TicketListItem row_to_list_item(const Row& r) {
  return TicketListItem{r.i64(0),  r.i64(1),  r.i64(2),  r.text(3),     r.opt_text(4),  r.text(5),
                        r.text(6), r.text(7), r.text(8), r.opt_text(9), r.opt_text(10), r.text(11)};
}

Result<std::vector<TicketListItem>> list(Db& db, const std::optional<std::string>& filter,
                                         const std::optional<std::string>& search) {
  sql::ListQuery q = sql::list_query(filter, search);
  return db.with([&](Conn& c) -> Result<std::vector<TicketListItem>> {
    TRY_ASSIGN(Stmt st, c.prepare(q.text));
    for (size_t i = 0; i < q.params.size(); ++i) TRY(st.bind(static_cast<int>(i + 1), q.params[i]));
    std::vector<TicketListItem> out;
    for (;;) {
      TRY_ASSIGN(bool more, st.step());
      if (!more) break;
      out.push_back(row_to_list_item(st.row()));
    }
    return out;
  });
}

Result<std::vector<TicketListItem>> list_by_customer(Db& db, int64_t customer_id) {
  std::string text =
      std::string(sql::kListSelect) + " AND t.customer_id = ?1 ORDER BY t.number DESC";
  return db.with([&](Conn& c) { return c.query(text, row_to_list_item, customer_id); });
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
  return TicketEvent{r.text(0),     r.opt_text(1), r.opt_text(2),
                     r.opt_text(3), r.opt_text(4), r.text(5)};
}

}  // namespace

Result<std::optional<TicketDetail>> get(Db& db, int64_t id) {
  // The ticket and its events are read under one hold of the lock, so the timeline always
  // belongs to the state that was read.
  return db.with([&](Conn& c) -> Result<std::optional<TicketDetail>> {
    TRY_ASSIGN(auto found, c.query_opt(sql::kDetail, row_to_detail, id));
    if (!found) return std::nullopt;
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
          return TicketStatus{r.text(0), r.text(1), r.flag(2), r.flag(3), r.flag(4), r.text(5)};
        });
  });
}

Result<DashboardCounts> dashboard_counts(Db& db) {
  return db.with([](Conn& c) -> Result<DashboardCounts> {
    auto count = [](const Row& r) { return r.i64(0); };
    DashboardCounts out;
    TRY_ASSIGN(out.open, c.query_one(sql::kOpenCount, count));
    TRY_ASSIGN(out.ready, c.query_one(sql::kReadyCount, count));
    return out;
  });
}

}  // namespace tickets
}  // namespace corvane
