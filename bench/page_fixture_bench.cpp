// Writes the benchmark shop (20,000 customers, 100,000 tickets, 50,000 products, 200,000 sales) into a data
// folder, ready for
// the program to open with this machine's key, set up and with its owner (no password):
//   page_fixture_bench <data home>
// The page benchmark (bench/pages_bench.sh) then times the pages against it.
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "app.hpp"
#include "maintenance.hpp"
#include "shop_fixture.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// The catalogue the Inventory page lists: mostly tracked parts named brand, part and model
// number, a tenth services, one in twenty archived, 200 suppliers. Every product has a 13-digit
// barcode, 4006000000000 + its number; those numbered 1 modulo 1000 stay on sale, as the page
// benchmark scans them.
Status add_catalogue(Db& db) {
  return db.with([](Conn& c) -> Status {
    constexpr int kProducts = 50000;
    constexpr int kSuppliers = 200;
    const char* brands[] = {"Apple", "Samsung", "Google", "Lenovo", "Dell", "HP", "Asus", "Acer"};
    const char* parts[] = {"screen", "battery", "charging port", "camera", "speaker", "keyboard", "fan", "hinge"};
    std::mt19937 rng(11);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    for (int i = 1; i <= kSuppliers; ++i)
      TRY(c.exec("INSERT INTO suppliers (id, name) VALUES (?1, ?2)", i, "Supplier " + std::to_string(i)));
    for (int i = 1; i <= kProducts; ++i) {
      bool service = pick(10) == 0;
      std::string name = std::string(brands[pick(8)]) + " " + parts[pick(8)] + " " + std::to_string(100 + pick(900));
      TRY(c.exec("INSERT INTO products (sku, name, kind, cost, price, track_stock, stock_qty, reorder_level, "
                 "supplier_id, deleted_at, barcode) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                 "CASE WHEN ?10 THEN datetime('now') END, ?11)",
                 "SKU-" + std::to_string(100000 + i), name, service ? "service" : "part", 1.0 + pick(80),
                 5.0 + pick(200), !service, service ? 0 : pick(60), service ? 0 : pick(8), 1 + pick(kSuppliers),
                 pick(20) == 0 && i % 1000 != 1, std::to_string(4006000000000LL + i)));
    }
    return tx.commit();
  });
}

// Two years of counter sales, newest last: most to a customer, one in fifty void, one to three
// lines each from the catalogue, paid in cash or by card. Written in bulk, row by row in SQL.
Status add_sales(Db& db) {
  return db.with([](Conn& c) -> Status {
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY(c.batch(R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)
INSERT INTO sales (id, number, customer_id, employee_id, status, subtotal, tax, total, created_at)
SELECT i, 1000 + i, CASE WHEN i % 4 = 0 THEN NULL ELSE 1 + (i * 7919) % 20000 END, 1,
       CASE WHEN i % 50 = 0 THEN 'void' ELSE 'completed' END,
       10 + (i % 190), round((10 + (i % 190)) * 0.08, 2), round((10 + (i % 190)) * 1.08, 2),
       datetime('now', '-' || ((200000 - i) * 263 / 50) || ' minutes')
FROM n;
INSERT INTO sale_items (sale_id, product_id, description, kind, qty, unit_price, line_total, unit_cost)
SELECT s.id, p.id, p.name, p.kind, 1, p.price, p.price, p.cost
FROM sales s JOIN (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2) l ON l.k <= s.id % 3
JOIN products p ON p.id = 1 + (s.id * 31 + l.k * 7) % 50000;
INSERT INTO payments (sale_id, method, amount, created_at)
SELECT id, CASE WHEN id % 3 = 0 THEN 'card' ELSE 'cash' END, total, created_at FROM sales;
UPDATE counters SET value = 201000 WHERE name = 'sale_number';
)sql"));
    return tx.commit();
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: page_fixture_bench <data home>\n";
    return 2;
  }
  fs::path app_dir = fs::path(argv[1]) / kAppId;
  fs::create_directories(app_dir);
  auto db = Db::open(app_dir / "corvane.db");
  if (!db) {
    std::cerr << db.error().text() << "\n";
    return 1;
  }
  auto fail = [](const Status& s, const char* what) {
    if (s) return false;
    std::cerr << what << ": " << s.error().text() << "\n";
    return true;
  };
  if (fail(shop_fixture::generate(**db), "fixture")) return 1;
  if (fail(add_catalogue(**db), "catalogue")) return 1;
  if (fail(add_sales(**db), "sales")) return 1;
  if (fail((*db)->with([](Conn& c) {
             return c.batch(
                 "INSERT OR REPLACE INTO settings (key, value) VALUES ('app.setup_complete', 'true'),"
                 " ('shop.name', 'Benchmark Repairs'), ('shop.trade_preset', 'computer'); ANALYZE;");
           }),
           "settings"))
    return 1;
  // Keep the program's start-up maintenance pass from running during the timings.
  if (fail(maintenance::set_last_run(**db, maintenance::Clock::now()), "maintenance mark")) return 1;
  return 0;
}
