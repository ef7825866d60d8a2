#pragma once
// Counter sales: numbered, priced by the money rule, stored with their lines, cost snapshots
// and tenders; tracked products lose stock, and a void gives it back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"
#include "line_items.hpp"

namespace corvane {

using NewSaleItem = NewLineItem;

struct NewPayment {
  std::string method;
  double amount = 0;
};
void decode_into(const json& j, NewPayment& p);

struct NewSale {
  std::optional<int64_t> customer_id;
  std::optional<int64_t> ticket_id;
  std::optional<int64_t> employee_id;  // the employee credited with the sale
  std::vector<NewSaleItem> items;
  std::vector<NewPayment> payments;
  double discount = 0;
  double tax_rate = 0;
  std::optional<std::string> note;
};
void decode_into(const json& j, NewSale& s);

struct SaleListItem {
  int64_t id = 0;
  int64_t number = 0;
  std::optional<std::string> customer_name;
  double total = 0;
  std::string status;
  int64_t item_count = 0;
  std::string created_at;
};
void to_json(ojson& j, const SaleListItem& s);

struct SaleItem {
  std::string description;
  std::string kind;
  double qty = 0;
  double unit_price = 0;
  double line_total = 0;
};
void to_json(ojson& j, const SaleItem& i);

struct SalePayment {
  std::string method;
  double amount = 0;
};
void to_json(ojson& j, const SalePayment& p);

struct SaleDetail {
  int64_t id = 0;
  int64_t number = 0;
  std::optional<int64_t> customer_id;
  std::optional<std::string> customer_name;
  std::optional<int64_t> ticket_id;
  std::optional<std::string> employee_name;
  std::string status;
  double subtotal = 0;
  double discount = 0;
  double tax = 0;
  double total = 0;
  std::optional<std::string> note;
  std::string created_at;
  std::vector<SaleItem> items;
  std::vector<SalePayment> payments;
};
void to_json(ojson& j, const SaleDetail& s);

struct TodayTotals {
  double total = 0;
  int64_t count = 0;
};
void to_json(ojson& j, const TodayTotals& t);

namespace sales {

struct Flags {
  bool tax_after_discount = false;
  bool prevent_oversell = false;
};

Result<int64_t> create(Db& db, const NewSale& sale, Flags flags);
// `void` is a keyword.
Status void_sale(Db& db, int64_t sale_id, std::optional<int64_t> employee_id);
// A negative limit means no limit.
Result<std::vector<SaleListItem>> list(Db& db, int64_t limit);
Result<std::optional<SaleDetail>> get(Db& db, int64_t id);
Result<TodayTotals> today_totals(Db& db);

// "Not enough stock for "…": both numbers in their shortest form.
std::string oversell_message(const std::string& description, double on_hand, double requested);

namespace sql {
// Shared with the benchmark, so that its raw figures run exactly these statements.
inline constexpr const char* kList =
    "SELECT s.id, s.number, c.name, s.total, s.status, "
    "(SELECT COUNT(*) FROM sale_items i WHERE i.sale_id = s.id), s.created_at "
    "FROM sales s LEFT JOIN customers c ON c.id = s.customer_id "
    "WHERE s.deleted_at IS NULL ORDER BY s.created_at DESC LIMIT ?1";
// Today's local date as a range of stored UTC times, so the index on created_at serves; the
// unary plus keeps the planner off the status index, which matches nearly every sale.
inline constexpr const char* kToday =
    "SELECT COALESCE(SUM(total), 0), COUNT(*) FROM sales "
    "WHERE created_at >= datetime(date('now', 'localtime'), 'utc') "
    "AND created_at < datetime(date('now', 'localtime', '+1 day'), 'utc') "
    "AND +status = 'completed' AND deleted_at IS NULL";
}  // namespace sql

SaleListItem row_to_list_item(const Row& r);

}  // namespace sales
}  // namespace corvane
