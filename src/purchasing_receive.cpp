// Receiving purchase orders: goods that arrived raise stock with ledger rows, take the line's
// cost over to the product, count on the order line and move the order on.
#include <algorithm>

#include "inventory.hpp"
#include "purchasing.hpp"
#include "purchasing_sql.hpp"

namespace corvane::purchasing {

namespace sql {

OrderLine row_to_order_line(const Row& r) {
  return OrderLine{r.opt_i64(0), r.f64(1), r.f64(2), r.f64(3), !r.is_null(4) && r.flag(4)};
}

}  // namespace sql

Result<std::vector<ReceiveLine>> receive(Db& db, int64_t id) {
  return db.with([&](Conn& c) {
    return c.query(
        sql::kOutstanding,
        [](const Row& r) {
          return ReceiveLine{r.i64(0), r.f64(1)};
        },
        id);
  });
}

Status receive_items(Db& db, int64_t id, const std::vector<ReceiveLine>& lines,
                     std::optional<int64_t> employee_id) {
  return db.with([&](Conn& c) -> Status {
    // One receipt is booked whole or not at all.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY_ASSIGN(std::string status,
               c.query_one(
                   sql::kLiveStatus, [](const Row& r) { return r.text(0); }, id));
    if (status == "cancelled") return fail("A cancelled order can't be received.");
    for (const auto& l : lines) {
      if (!(l.qty > 0)) continue;
      // Read again for every entry, so the same line named twice sees the first booking.
      TRY_ASSIGN(sql::OrderLine line,
                 c.query_one(sql::kOrderLine, sql::row_to_order_line, l.item_id, id));
      double take = std::min(l.qty, std::max(line.qty - line.qty_received, 0.0));
      if (!(take > 0)) continue;
      if (line.product_id) {
        if (line.track_stock)
          TRY(inventory::book_stock(c, StockMove{*line.product_id, take, "receive",
                                                 "purchase_order", id, std::nullopt, employee_id}));
        // The latest receipt's price is what the goods cost now, tracked or not.
        if (line.unit_cost > 0) TRY(c.exec(sql::kSetCost, *line.product_id, line.unit_cost));
      }
      TRY(c.exec(sql::kAddReceived, l.item_id, take));
    }
    TRY_ASSIGN(double remaining, c.query_one(
                                     sql::kRemaining, [](const Row& r) { return r.f64(0); }, id));
    if (remaining <= kReceivedTolerance)
      TRY(c.exec(sql::kMarkReceived, id));
    else
      TRY(c.exec(sql::kMarkOrdered, id));
    return tx.commit();
  });
}

}  // namespace corvane::purchasing
