// Writes the benchmark shop (20,000 customers, 100,000 tickets, 50,000 products) into a data folder, ready for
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
// number, a tenth services, one in twenty archived, 200 suppliers.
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
                 "supplier_id, deleted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                 "CASE WHEN ?10 THEN datetime('now') END)",
                 "SKU-" + std::to_string(100000 + i), name, service ? "service" : "part", 1.0 + pick(80),
                 5.0 + pick(200), !service, service ? 0 : pick(60), service ? 0 : pick(8), 1 + pick(kSuppliers),
                 pick(20) == 0));
    }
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
