// The business report: every figure of one small shop, range edges in local time, and access.
#include "repair_shop.hpp"
#include "zone_scope.hpp"

using corvane::json;
using corvane::test::RepairShop;
using corvane::test::ZoneScope;

namespace {

// Local time is five hours behind UTC all year, so a sale at 04:30 UTC on the 2nd is made at
// 23:30 on the 1st.
constexpr const char* kZone = "XST5";

// March 2025 with its edges: sales and tickets just inside and just outside, a void, a deleted
// sale, lines with and without a cost snapshot, a line without a product, and a deleted and a
// negative stock item.
struct ReportShop : RepairShop {
  ReportShop() {
    sql(R"sql(
      UPDATE employees SET deleted_at = datetime('now') WHERE id = 2;
      INSERT INTO products (id, name, cost, price, track_stock, stock_qty, reorder_level,
                            deleted_at) VALUES
        (1, 'Screen', 40, 100, 1, 3, 5, NULL),
        (2, 'Case', 5, 20, 1, 10, 2, NULL),
        (3, 'Labour', 0, 50, 0, 7, 9, NULL),
        (4, 'Old stock', 1, 1, 1, 100, 0, '2025-01-01 00:00:00'),
        (5, 'Oversold', 10, 30, 1, -2, 0, NULL);
      INSERT INTO sales (id, number, employee_id, status, discount, tax, total, created_at,
                         deleted_at) VALUES
        (1, 1, 1, 'completed', 0.5, 1, 10.10, '2025-03-02 04:30:00', NULL),
        (2, 2, 2, 'completed', 0, 2, 20.20, '2025-03-15 12:00:00', NULL),
        (3, 3, NULL, 'completed', 0, 3, 30.30, '2025-03-15 13:00:00', NULL),
        (4, 4, 1, 'void', 0, 90, 999, '2025-03-10 12:00:00', NULL),
        (5, 5, 1, 'completed', 0, 50, 500, '2025-03-10 12:00:00', '2025-03-11 00:00:00'),
        (6, 6, 1, 'completed', 0, 7, 77, '2025-03-01 04:00:00', NULL),
        (7, 7, 1, 'completed', 0, 8, 88, '2025-04-01 06:00:00', NULL);
      INSERT INTO sale_items (sale_id, product_id, description, qty, line_total, unit_cost) VALUES
        (1, 1, 'Screen repair', 1, 8, 30),
        (2, 2, 'Screen repair', 2, 15, NULL),
        (3, NULL, 'Labour fee', 1, 25, 12),
        (3, 2, 'Case', 1, 5, 4),
        (4, 1, 'Screen repair', 10, 900, 40),
        (5, 1, 'Screen repair', 5, 450, 40),
        (6, 1, 'Screen repair', 1, 70, 40);
      INSERT INTO tickets (number, customer_id, status_key, created_at, closed_at, deleted_at)
      VALUES
        (101, 1, 'intake', '2025-03-02 04:30:00', NULL, NULL),
        (102, 1, 'completed', '2025-02-20 10:00:00', '2025-03-10 10:00:00', NULL),
        (103, 2, 'completed', '2025-03-05 10:00:00', '2025-04-01 06:00:00', NULL),
        (104, 2, 'intake', '2025-03-05 10:00:00', NULL, '2025-03-06 10:00:00'),
        (105, 2, 'diagnosing', '2025-03-01 04:00:00', NULL, NULL),
        (106, 1, 'cancelled', '2024-06-01 10:00:00', '2024-06-02 10:00:00', NULL);
    )sql");
  }
  json report(const char* from, const char* to) {
    return ok("business_report", {{"from", from}, {"to", to}});
  }
};

TEST(BusinessReport, EveryFigureOfOneMonth) {
  ZoneScope zone(kZone);
  ReportShop shop;
  json r = shop.report("2025-03-01", "2025-03-31");

  const json& sales = r["sales"];
  EXPECT_DOUBLE_EQ(sales["total"].get<double>(), 60.6);
  EXPECT_EQ(sales["count"], 3);
  EXPECT_DOUBLE_EQ(sales["tax"].get<double>(), 6);
  EXPECT_DOUBLE_EQ(sales["discount"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(sales["average"].get<double>(), 60.6 / 3);
  // The snapshot 30 of the first line, the current cost 2 × 5 of the second, 4 of the case;
  // the line without a product costs nothing despite its snapshot.
  EXPECT_EQ(sales["cogs"], 44.0);
  EXPECT_EQ(sales["profit"], 10.6);  // rounded to cents, unlike the sums

  EXPECT_EQ(r["by_day"].size(), 2u);
  EXPECT_EQ(r["by_day"][0]["date"], "2025-03-01");  // 04:30 UTC on the 2nd
  EXPECT_DOUBLE_EQ(r["by_day"][0]["total"].get<double>(), 10.1);
  EXPECT_EQ(r["by_day"][0]["count"], 1);
  EXPECT_EQ(r["by_day"][1]["date"], "2025-03-15");
  EXPECT_DOUBLE_EQ(r["by_day"][1]["total"].get<double>(), 50.5);
  EXPECT_EQ(r["by_day"][1]["count"], 2);

  // Two products sold as "Screen repair" are one row with the larger product id.
  EXPECT_EQ(r["top_products"], json::parse(R"([
    {"description": "Labour fee", "qty": 1.0, "revenue": 25.0, "product_id": null},
    {"description": "Screen repair", "qty": 3.0, "revenue": 23.0, "product_id": 2},
    {"description": "Case", "qty": 1.0, "revenue": 5.0, "product_id": 2}])"));

  EXPECT_EQ(r["repairs"], json::parse(R"({"opened": 2, "closed": 1, "open_now": 2})"));

  ASSERT_EQ(r["employees"].size(), 3u);
  EXPECT_EQ(r["employees"][0]["name"], "Unassigned");
  EXPECT_EQ(r["employees"][0]["employee_id"], nullptr);
  EXPECT_EQ(r["employees"][1]["name"], "Tom Tech");  // deleted, name kept
  EXPECT_EQ(r["employees"][1]["employee_id"], 2);
  EXPECT_EQ(r["employees"][2]["name"], "Olive Owner");
  EXPECT_EQ(r["employees"][2]["count"], 1);
  EXPECT_DOUBLE_EQ(r["employees"][2]["total"].get<double>(), 10.1);

  // Negative stock lowers both values; untracked and deleted items do not count.
  EXPECT_EQ(r["inventory"],
            json::parse(R"({"cost_value": 150.0, "retail_value": 440.0, "low_stock": 1})"));

  // The reply keeps the fields in their declared order.
  auto reply = shop.call("business_report", {{"from", "2025-03-01"}, {"to", "2025-03-31"}});
  EXPECT_EQ(reply.body.find("{\"sales\":{\"total\":"), 0u);
  EXPECT_NE(reply.body.find("\"repairs\":{\"opened\":2,\"closed\":1,\"open_now\":2},\"employees\""),
            std::string::npos);
}

TEST(BusinessReport, RangesWithoutSalesStillFillTheRangeFreeFigures) {
  ZoneScope zone(kZone);
  ReportShop shop;
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  } cases[] = {{"no sales in range", "2030-01-01", "2030-01-31"},
               {"reversed", "2025-03-31", "2025-03-01"},
               {"not dates", "last week", "today"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json r = shop.report(c.from, c.to);
    EXPECT_EQ(r["sales"], json::parse(R"({"total": 0.0, "count": 0, "tax": 0.0, "discount": 0.0,
                                          "average": 0.0, "cogs": 0.0, "profit": 0.0})"));
    EXPECT_EQ(r["by_day"], json::array());
    EXPECT_EQ(r["top_products"], json::array());
    EXPECT_EQ(r["employees"], json::array());
    EXPECT_EQ(r["repairs"], json::parse(R"({"opened": 0, "closed": 0, "open_now": 2})"));
    EXPECT_EQ(r["inventory"]["low_stock"], 1);
  }
}

TEST(BusinessReport, NeedsTheReportsArea) {
  ReportShop shop;
  json args = {{"from", "2025-03-01"}, {"to", "2025-03-31"}};
  for (const RepairShop::AccessCase& c : {
           RepairShop::AccessCase{nullptr, {}, "business_report", args, "Not signed in."},
           RepairShop::AccessCase{"manager",
                                  {{"reports", false}},
                                  "business_report",
                                  args,
                                  "You don't have access to reports."},
           RepairShop::AccessCase{"cashier", {}, "business_report", args, ""},
       })
    shop.expect_access(c);
}

}  // namespace
