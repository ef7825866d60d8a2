/*
 * Gathers the business report from the database and writes it as JSON. business_report runs the
 * statements of reporting::sql one after another on a single connection, fills a BusinessReport
 * and works out the average, cost of goods and profit itself. The to_json overloads then turn each
 * struct into an object whose keys appear in the order they are added, with nested structs and
 * vectors passed to Members::add like any other value.
 */
#include "reporting.hpp"

#include <cmath>

#include "json.hpp"
#include "money.hpp"

namespace corvane {

using codec::Members;

void to_json(ojson& j, const SalesSummary& s) {
  // The 7 only sizes the reserve; it matches the number of add calls here, and the same holds for
  // every overload below.
  Members(j, 7)
      .add("total", s.total)
      .add("count", s.count)
      .add("tax", s.tax)
      .add("discount", s.discount)
      .add("average", s.average)
      .add("cogs", s.cogs)
      .add("profit", s.profit);
}

void to_json(ojson& j, const DayTotal& d) {
  Members(j, 3).add("date", d.date).add("total", d.total).add("count", d.count);
}

void to_json(ojson& j, const ProductSales& p) {
  Members(j, 4)
      .add("description", p.description)
      .add("qty", p.qty)
      .add("revenue", p.revenue)
      .add("product_id", p.product_id);
}

void to_json(ojson& j, const RepairsSummary& r) {
  Members(j, 3).add("opened", r.opened).add("closed", r.closed).add("open_now", r.open_now);
}

void to_json(ojson& j, const EmployeeSales& e) {
  Members(j, 4)
      .add("name", e.name)
      .add("count", e.count)
      .add("total", e.total)
      .add("employee_id", e.employee_id);
}

void to_json(ojson& j, const InventoryValue& v) {
  Members(j, 3)
      .add("cost_value", v.cost_value)
      .add("retail_value", v.retail_value)
      .add("low_stock", v.low_stock);
}

void to_json(ojson& j, const BusinessReport& r) {
  Members(j, 6)
      .add("sales", r.sales)
      .add("by_day", r.by_day)
      .add("top_products", r.top_products)
      .add("repairs", r.repairs)
      .add("employees", r.employees)
      .add("inventory", r.inventory);
}

namespace reporting {

// Each TRY_ASSIGN returns on the first failing query, so a caller gets either the whole report or
// an error, never part of one.
Result<BusinessReport> business_report(Db& db, const std::string& from, const std::string& to) {
  // One lock for every query: no writer can slip in between two figures.
  return db.with([&](Conn& c) -> Result<BusinessReport> {
    BusinessReport r;
    auto count = [](const Row& row) { return row.i64(0); };
    auto number = [](const Row& row) { return row.f64(0); };

    TRY_ASSIGN(r.sales, c.query_one(
                            sql::kSummary,
                            [](const Row& row) {
                              SalesSummary s;
                              s.total = row.f64(0);
                              s.count = row.i64(1);
                              s.tax = row.f64(2);
                              s.discount = row.f64(3);
                              return s;
                            },
                            from, to));
    // With no sales the count is 0 and the average stays 0 instead of dividing by zero; 4 sales
    // totalling 250 give 62.5.
    if (r.sales.count > 0) r.sales.average = r.sales.total / static_cast<double>(r.sales.count);
    TRY_ASSIGN(double cogs, c.query_one(sql::kCogs, number, from, to));
    r.sales.cogs = money::round_cents(cogs);
    // Profit is the total less tax and cost of goods: total 108.50, tax 8.50 and cogs 40.00 give
    // 60.00.
    r.sales.profit = money::round_cents(r.sales.total - r.sales.tax - r.sales.cogs);

    TRY_ASSIGN(r.by_day, c.query(
                             sql::kByDay,
                             [](const Row& row) {
                               return DayTotal{row.text(0), row.f64(1), row.i64(2)};
                             },
                             from, to));
    TRY_ASSIGN(r.top_products,
               c.query(
                   sql::kTopProducts,
                   [](const Row& row) {
                     // product_id comes from MAX over the grouped lines, which skips NULLs, so it
                     // is empty only when no line of that description named a product.
                     return ProductSales{row.text(0), row.f64(1), row.f64(2), row.opt_i64(3)};
                   },
                   from, to));
    // Opened and closed are counted on different date columns, so a ticket opened and closed
    // inside the range counts in both; open_now takes no dates.
    TRY_ASSIGN(r.repairs.opened, c.query_one(sql::kOpened, count, from, to));
    TRY_ASSIGN(r.repairs.closed, c.query_one(sql::kClosed, count, from, to));
    TRY_ASSIGN(r.repairs.open_now, c.query_one(sql::kOpenNow, count));
    TRY_ASSIGN(r.employees,
               c.query(
                   sql::kByEmployee,
                   [](const Row& row) {
                     return EmployeeSales{row.text(0), row.i64(1), row.f64(2), row.opt_i64(3)};
                   },
                   from, to));
    TRY_ASSIGN(r.inventory, c.query_one(sql::kStockValue, [](const Row& row) {
      return InventoryValue{row.f64(0), row.f64(1), row.i64(2)};
    }));
    return r;
  });
}

}  // namespace reporting
}  // namespace corvane
