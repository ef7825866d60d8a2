#pragma once
// The statements of the inventory module, shared with its benchmark so that the raw figures
// are measured on exactly the SQL the commands run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::inventory::sql {

// The columns that row_to_product reads. A deleted supplier still gives its name.
inline constexpr std::string_view kProductSelect =
    "SELECT p.id, p.sku, p.barcode, p.name, p.description, p.kind, p.cost, p.price, "
    "p.track_stock, p.stock_qty, p.reorder_level, p.taxable, p.supplier_id, s.name, "
    "p.deleted_at, p.category "
    "FROM products p LEFT JOIN suppliers s ON s.id = p.supplier_id";

inline const std::string kGetProduct =
    std::string(kProductSelect) + " WHERE p.id = ?1 AND p.deleted_at IS NULL";

inline constexpr std::string_view kAddStock =
    "UPDATE products SET stock_qty = stock_qty + ?2, updated_at = datetime('now') WHERE id = ?1";
inline constexpr std::string_view kInsertLedger =
    "INSERT INTO stock_ledger (product_id, delta, reason, ref_type, ref_id, note, employee_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
inline constexpr std::string_view kStockOf = "SELECT stock_qty FROM products WHERE id = ?1";

// One statement of the product list with its parameters, in binding order.
struct ListQuery {
  std::string text;
  std::vector<std::string> params;
};
ListQuery list_query(const std::optional<std::string>& query, bool low_stock_only,
                     bool include_archived, const std::optional<std::string>& category);

}  // namespace corvane::inventory::sql
