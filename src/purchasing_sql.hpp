#pragma once
// The statements of a purchase-order receipt, shared with the benchmark so that the raw
// figures are measured on exactly the SQL the command runs.
#include <optional>
#include <string_view>

#include "db.hpp"

namespace corvane::purchasing::sql {

inline constexpr std::string_view kOutstanding =
    "SELECT id, qty - qty_received FROM purchase_order_items WHERE po_id = ?1 "
    "AND qty > qty_received";
inline constexpr std::string_view kLiveStatus =
    "SELECT status FROM purchase_orders WHERE id = ?1 AND deleted_at IS NULL";
// A line of this order with its product's stock switch; a product row that no longer exists
// reads as not tracked.
inline constexpr std::string_view kOrderLine =
    "SELECT i.product_id, i.qty, i.qty_received, i.unit_cost, p.track_stock "
    "FROM purchase_order_items i LEFT JOIN products p ON p.id = i.product_id "
    "WHERE i.id = ?1 AND i.po_id = ?2";
inline constexpr std::string_view kSetCost =
    "UPDATE products SET cost = ?2, updated_at = datetime('now') WHERE id = ?1";
inline constexpr std::string_view kAddReceived =
    "UPDATE purchase_order_items SET qty_received = qty_received + ?2 WHERE id = ?1";
inline constexpr std::string_view kRemaining =
    "SELECT COALESCE(SUM(qty - qty_received), 0) FROM purchase_order_items WHERE po_id = ?1";
// `received_at` keeps the first time the order was complete.
inline constexpr std::string_view kMarkReceived =
    "UPDATE purchase_orders SET status = 'received', "
    "received_at = COALESCE(received_at, datetime('now')), updated_at = datetime('now') "
    "WHERE id = ?1";
inline constexpr std::string_view kMarkOrdered =
    "UPDATE purchase_orders SET status = 'ordered', updated_at = datetime('now') "
    "WHERE id = ?1 AND status = 'draft'";

struct OrderLine {
  std::optional<int64_t> product_id;
  double qty = 0;
  double qty_received = 0;
  double unit_cost = 0;
  bool track_stock = false;
};
OrderLine row_to_order_line(const Row& r);

}  // namespace corvane::purchasing::sql
