// Purchase orders: the line check, numbering, totals, list and detail, edits and statuses.
#include "purchasing.hpp"

#include <cmath>

#include "money.hpp"
#include "record_codec.hpp"

namespace corvane {

// Accepts an object or a four-element array in this member order; every member is read with `req`.
void decode_into(const json& j, NewPOItem& in) {
  json o = codec::members_by_name(j, {"product_id", "description", "qty", "unit_cost"},
                                  "struct NewPOItem");
  codec::Fields f(o, "struct NewPOItem");
  f.req("product_id", in.product_id);
  f.req("description", in.description);
  f.req("qty", in.qty);
  f.req("unit_cost", in.unit_cost);
}

// An array form must have exactly five elements, `items` last.
void decode_into(const json& j, NewPO& in) {
  json o = codec::members_by_name(j, {"supplier_id", "employee_id", "note", "expected_at", "items"},
                                  "struct NewPO");
  codec::Fields f(o, "struct NewPO");
  f.req("supplier_id", in.supplier_id);
  f.req("employee_id", in.employee_id);
  f.req("note", in.note);
  f.req("expected_at", in.expected_at);
  f.req("items", in.items);
}

// An array form has exactly two elements: line id, then quantity.
void decode_into(const json& j, ReceiveLine& in) {
  json o = codec::members_by_name(j, {"item_id", "qty"}, "struct ReceiveLine");
  codec::Fields f(o, "struct ReceiveLine");
  f.req("item_id", in.item_id);
  f.req("qty", in.qty);
}

// The member count given to `Members` matches the number of `add` calls, here and in the writers
// below.
void to_json(ojson& j, const ReceiveLine& l) {
  codec::Members(j, 2).add("item_id", l.item_id).add("qty", l.qty);
}

void to_json(ojson& j, const POListItem& p) {
  codec::Members(j, 8)
      .add("id", p.id)
      .add("number", p.number)
      .add("supplier_name", p.supplier_name)
      .add("status", p.status)
      .add("total", p.total)
      .add("item_count", p.item_count)
      .add("created_at", p.created_at)
      .add("expected_at", p.expected_at);
}

void to_json(ojson& j, const POItem& p) {
  codec::Members(j, 7)
      .add("id", p.id)
      .add("product_id", p.product_id)
      .add("description", p.description)
      .add("qty", p.qty)
      .add("unit_cost", p.unit_cost)
      .add("qty_received", p.qty_received)
      .add("line_total", p.line_total);
}

// `items` goes last, after the twelve header members.
void to_json(ojson& j, const PODetail& p) {
  codec::Members(j, 13)
      .add("id", p.id)
      .add("number", p.number)
      .add("supplier_id", p.supplier_id)
      .add("supplier_name", p.supplier_name)
      .add("supplier_phone", p.supplier_phone)
      .add("supplier_email", p.supplier_email)
      .add("status", p.status)
      .add("total", p.total)
      .add("note", p.note)
      .add("expected_at", p.expected_at)
      .add("received_at", p.received_at)
      .add("created_at", p.created_at)
      .add("items", p.items);
}

namespace purchasing {
namespace {

// `sort_order` is the line's index in the request, so `get` returns the lines in the order they
// were sent.
Status insert_lines(Conn& c, int64_t po_id, const std::vector<NewPOItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    TRY(c.exec(
        "INSERT INTO purchase_order_items (po_id, product_id, description, qty, unit_cost, "
        "sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        po_id, it.product_id, it.description, it.qty, it.unit_cost, static_cast<int64_t>(i)));
  }
  return {};
}

// Status of the order with this id, deleted or not; none when there is no such order.
Result<std::optional<std::string>> status_of(Conn& c, int64_t id) {
  // No `deleted_at` filter, so `update`, `set_status` and `remove` also see soft-deleted orders.
  return c.query_opt(
      "SELECT status FROM purchase_orders WHERE id = ?1", [](const Row& r) { return r.text(0); },
      id);
}

}  // namespace

// Stops at the first bad line. A NaN quantity fails `isfinite`, a quantity of 0 fails the second
// test, and a unit cost of exactly 0 passes; an empty list passes.
Status validate_items(const std::vector<NewPOItem>& items) {
  for (const auto& it : items) {
    if (!std::isfinite(it.qty) || it.qty <= 0)
      return fail("Every order line needs a quantity greater than zero.");
    if (!std::isfinite(it.unit_cost) || it.unit_cost < 0)
      return fail("Unit cost can't be negative.");
  }
  return {};
}

// Rounds the unrounded sum once, so the stored total can differ by a cent from adding up the
// per-line `line_total` values that `get` rounds one by one.
double total(const std::vector<NewPOItem>& items) {
  double sum = 0;
  for (const auto& it : items) sum += it.qty * it.unit_cost;
  return money::round_cents(sum);
}

// Column 7, the line count, fills the sixth member; columns 5 and 6 go to `created_at` and
// `expected_at`.
POListItem row_to_list(const Row& r) {
  return POListItem{r.i64(0), r.i64(1), r.opt_text(2), r.text(3),
                    r.f64(4), r.i64(7), r.text(5),     r.opt_text(6)};
}

Result<std::vector<POListItem>> list(Db& db, const std::optional<std::string>& status) {
  // A status of none, "" or "all" lists every live order; any other text filters on it exactly.
  bool all = !status || status->empty() || *status == "all";
  std::string text =
      "SELECT po.id, po.number, s.name, po.status, po.total, po.created_at, po.expected_at, "
      "(SELECT COUNT(*) FROM purchase_order_items i WHERE i.po_id = po.id) "
      "FROM purchase_orders po LEFT JOIN suppliers s ON s.id = po.supplier_id "
      "WHERE po.deleted_at IS NULL";
  // `?1` appears in the text only in this case, which is why the parameter is bound only when
  // filtering.
  if (!all) text += " AND po.status = ?1";
  // The limit is appended as digits, so each of the two query texts stays the same from call to
  // call.
  text += " ORDER BY po.number DESC LIMIT " + std::to_string(kListLimit);
  return db.with([&](Conn& c) {
    return all ? c.query(text, row_to_list) : c.query(text, row_to_list, *status);
  });
}

// A soft-deleted or missing order reads as none.
Result<std::optional<PODetail>> get(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Result<std::optional<PODetail>> {
    TRY_ASSIGN(
        auto po,
        c.query_opt(
            "SELECT po.id, po.number, po.supplier_id, s.name, s.phone, s.email, "
            "po.status, po.total, po.note, po.expected_at, po.received_at, "
            "po.created_at FROM purchase_orders po "
            "LEFT JOIN suppliers s ON s.id = po.supplier_id "
            "WHERE po.id = ?1 AND po.deleted_at IS NULL",
            [](const Row& r) {
              // Supplier columns are optional because of the left join: an order whose supplier
              // row is gone still loads, with no name, phone or email. Lines are filled in below.
              return PODetail{
                  r.i64(0),  r.i64(1), r.opt_i64(2),  r.opt_text(3), r.opt_text(4),  r.opt_text(5),
                  r.text(6), r.f64(7), r.opt_text(8), r.opt_text(9), r.opt_text(10), r.text(11),
                  {}};
            },
            id));
    // Skips the line query when there is no order.
    if (!po) return std::nullopt;
    // Ties in `sort_order` fall back to insertion order through `id`.
    TRY_ASSIGN(po->items, c.query(
                              "SELECT id, product_id, description, qty, unit_cost, qty_received "
                              "FROM purchase_order_items WHERE po_id = ?1 ORDER BY sort_order, id",
                              [](const Row& r) {
                                // `line_total` is not stored; it is `qty × unit_cost` rounded per
                                // line each time the order is read.
                                return POItem{r.i64(0),
                                              r.opt_i64(1),
                                              r.text(2),
                                              r.f64(3),
                                              r.f64(4),
                                              r.f64(5),
                                              money::round_cents(r.f64(3) * r.f64(4))};
                              },
                              id));
    return po;
  });
}

Result<int64_t> create(Db& db, const NewPO& po) {
  // Computed from the request before the transaction opens; the lines are not validated here.
  double sum = total(po.items);
  return db.with([&](Conn& c) -> Result<int64_t> {
    // A refused order is rolled back with its number, so it consumes none.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // Taken inside the transaction, so the number and the order row are written together.
    TRY_ASSIGN(int64_t number, db::next_number(c, "po_number", "purchase_orders"));
    // Every new order starts as 'draft', which `update` requires.
    TRY(c.exec(
        "INSERT INTO purchase_orders (number, supplier_id, employee_id, status, total, note, "
        "expected_at) VALUES (?1, ?2, ?3, 'draft', ?4, ?5, ?6)",
        number, po.supplier_id, po.employee_id, sum, po.note, po.expected_at));
    int64_t id = c.last_insert_id();
    // Lines use the id of the row just inserted, read before any other insert on this connection.
    TRY(insert_lines(c, id, po.items));
    TRY(tx.commit());
    return id;
  });
}

Status update(Db& db, int64_t id, const NewPO& po) {
  double sum = total(po.items);
  return db.with([&](Conn& c) -> Status {
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // Replacing the lines forgets what they received; once goods are booked in, a new
    // receipt of the same lines would book them a second time.
    TRY_ASSIGN(auto status, status_of(c, id));
    // An id with no order passes this check; any status other than draft is refused.
    if (status && *status != "draft") return fail("Only a draft purchase order can be edited.");
    // Even a draft is refused once any line has received a positive quantity.
    TRY_ASSIGN(bool received_any,
               c.query_one(
                   "SELECT EXISTS (SELECT 1 FROM purchase_order_items WHERE po_id = ?1 "
                   "AND qty_received > 0)",
                   [](const Row& r) { return r.flag(0); }, id));
    if (received_any)
      return fail("This purchase order has already received goods, so it can't be edited.");
    // `employee_id` is not written, so an edit keeps the order's creator.
    TRY(c.exec(
        "UPDATE purchase_orders SET supplier_id = ?2, total = ?3, note = ?4, expected_at = ?5, "
        "updated_at = datetime('now') WHERE id = ?1",
        id, po.supplier_id, sum, po.note, po.expected_at));
    // Deleting and reinserting gives every line a new id, so `ReceiveLine` ids read before an edit
    // no longer match.
    TRY(c.exec("DELETE FROM purchase_order_items WHERE po_id = ?1", id));
    TRY(insert_lines(c, id, po.items));
    return tx.commit();
  });
}

Status set_status(Db& db, int64_t id, const std::string& status) {
  return db.with([&](Conn& c) -> Status {
    // A received order's goods are booked and a cancelled order is closed: moving either back
    // would let the order be edited and received again.
    TRY_ASSIGN(auto current, status_of(c, id));
    // Setting a status to the one it already has always passes, so "received" to "received" only
    // refreshes `updated_at`. The new status text is not checked against a list of values.
    if (current && *current != status) {
      if (*current == "received")
        return fail("A received purchase order can't be moved to another status.");
      if (*current == "cancelled")
        return fail("A cancelled purchase order can't be moved to another status.");
    }
    TRY(c.exec("UPDATE purchase_orders SET status = ?2, updated_at = datetime('now') WHERE id = ?1",
               id, status));
    return {};
  });
}

// Reads only live orders, so a soft-deleted order is not cancelled.
Status cancel(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    TRY_ASSIGN(std::string status,
               c.query_one(
                   "SELECT status FROM purchase_orders WHERE id = ?1 AND deleted_at IS NULL",
                   [](const Row& r) { return r.text(0); }, id));
    // Cancelling twice succeeds without writing.
    if (status == "cancelled") return {};
    if (status == "received")
      return fail("A received purchase order can't be cancelled - its stock is already booked in.");
    TRY(
        c.exec("UPDATE purchase_orders SET status = 'cancelled', updated_at = datetime('now') "
               "WHERE id = ?1",
               id));
    return {};
  });
}

// Draft, ordered and cancelled orders can all be deleted; only received ones are kept.
Status remove(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    TRY_ASSIGN(auto status, status_of(c, id));
    // A missing id is reported as a database error rather than as a plain refusal.
    if (!status) return fail(AppError::db("Query returned no rows"));
    if (*status == "received")
      return fail(
          "A received purchase order can't be deleted \u2014 its stock is already booked in.");
    // A row that was already deleted passes the checks above and gets a new `deleted_at` stamp.
    TRY(c.exec("UPDATE purchase_orders SET deleted_at = datetime('now') WHERE id = ?1", id));
    return {};
  });
}

}  // namespace purchasing
}  // namespace corvane
