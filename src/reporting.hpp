#pragma once
// The business report: sales, cost of goods and profit, repairs and stock value for a range of
// local calendar dates. Read-only; every figure comes from one state of the database.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct SalesSummary {
  double total = 0;
  int64_t count = 0;
  double tax = 0;
  double discount = 0;
  double average = 0;
  double cogs = 0;
  double profit = 0;
};

struct DayTotal {
  std::string date;
  double total = 0;
  int64_t count = 0;
};

struct ProductSales {
  std::string description;
  double qty = 0;
  double revenue = 0;
  std::optional<int64_t> product_id;
};

struct RepairsSummary {
  int64_t opened = 0;
  int64_t closed = 0;
  int64_t open_now = 0;
};

struct EmployeeSales {
  std::string name;
  int64_t count = 0;
  double total = 0;
  std::optional<int64_t> employee_id;
};

struct InventoryValue {
  double cost_value = 0;
  double retail_value = 0;
  int64_t low_stock = 0;
};

struct BusinessReport {
  SalesSummary sales;
  std::vector<DayTotal> by_day;
  std::vector<ProductSales> top_products;
  RepairsSummary repairs;
  std::vector<EmployeeSales> employees;
  InventoryValue inventory;
};
void to_json(ojson& j, const SalesSummary& s);
void to_json(ojson& j, const DayTotal& d);
void to_json(ojson& j, const ProductSales& p);
void to_json(ojson& j, const RepairsSummary& r);
void to_json(ojson& j, const EmployeeSales& e);
void to_json(ojson& j, const InventoryValue& v);
void to_json(ojson& j, const BusinessReport& r);

namespace reporting {

namespace sql {
// A sale counts when it is completed, not deleted, and made on a local calendar date from ?1
// to ?2 (the stored UTC time turned into the computer's local date).
inline constexpr std::string_view kSummary =
    "SELECT COALESCE(SUM(total),0), COUNT(*), COALESCE(SUM(tax),0), COALESCE(SUM(discount),0) "
    "FROM sales WHERE deleted_at IS NULL AND status='completed' "
    "AND date(created_at, 'localtime') BETWEEN ?1 AND ?2";
// Lines without a product cost nothing; a line without a cost snapshot costs what its product
// costs now.
inline constexpr std::string_view kCogs =
    "SELECT COALESCE(SUM(si.qty * COALESCE(si.unit_cost, p.cost)), 0) FROM sale_items si "
    "JOIN sales s ON s.id = si.sale_id JOIN products p ON p.id = si.product_id "
    "WHERE s.deleted_at IS NULL AND s.status='completed' "
    "AND date(s.created_at, 'localtime') BETWEEN ?1 AND ?2";
inline constexpr std::string_view kByDay =
    "SELECT date(created_at, 'localtime'), COALESCE(SUM(total),0), COUNT(*) FROM sales "
    "WHERE deleted_at IS NULL AND status='completed' "
    "AND date(created_at, 'localtime') BETWEEN ?1 AND ?2 "
    "GROUP BY date(created_at, 'localtime') ORDER BY date(created_at, 'localtime')";
// Lines are grouped by their text alone, so one description sold as two products is one row.
inline constexpr std::string_view kTopProducts =
    "SELECT si.description, SUM(si.qty), SUM(si.line_total), MAX(si.product_id) "
    "FROM sale_items si JOIN sales s ON s.id = si.sale_id "
    "WHERE s.deleted_at IS NULL AND s.status='completed' "
    "AND date(s.created_at, 'localtime') BETWEEN ?1 AND ?2 "
    "GROUP BY si.description ORDER BY SUM(si.line_total) DESC LIMIT 10";
inline constexpr std::string_view kOpened =
    "SELECT COUNT(*) FROM tickets WHERE deleted_at IS NULL "
    "AND date(created_at, 'localtime') BETWEEN ?1 AND ?2";
inline constexpr std::string_view kClosed =
    "SELECT COUNT(*) FROM tickets WHERE deleted_at IS NULL AND closed_at IS NOT NULL "
    "AND date(closed_at, 'localtime') BETWEEN ?1 AND ?2";
inline constexpr std::string_view kOpenNow =
    "SELECT COUNT(*) FROM tickets t JOIN ticket_statuses s ON s.key = t.status_key "
    "WHERE t.deleted_at IS NULL AND s.is_terminal = 0";
// Sales without an employee form one row; a deleted employee keeps the name.
inline constexpr std::string_view kByEmployee =
    "SELECT COALESCE(e.name, 'Unassigned'), COUNT(*), COALESCE(SUM(s.total),0), s.employee_id "
    "FROM sales s LEFT JOIN employees e ON e.id = s.employee_id "
    "WHERE s.deleted_at IS NULL AND s.status='completed' "
    "AND date(s.created_at, 'localtime') BETWEEN ?1 AND ?2 "
    "GROUP BY s.employee_id ORDER BY SUM(s.total) DESC";
inline constexpr std::string_view kStockValue =
    "SELECT COALESCE(SUM(stock_qty*cost),0), COALESCE(SUM(stock_qty*price),0), "
    "COALESCE(SUM(CASE WHEN reorder_level>0 AND stock_qty<=reorder_level THEN 1 ELSE 0 END),0) "
    "FROM products WHERE deleted_at IS NULL AND track_stock = 1";
}  // namespace sql

// `from` and `to` are bound as given: a text that is not a date, or a reversed range, matches
// no sale and no ticket, while the figures that ignore the range are still filled.
Result<BusinessReport> business_report(Db& db, const std::string& from, const std::string& to);

}  // namespace reporting
}  // namespace corvane
