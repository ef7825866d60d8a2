// Writes the benchmark shop (20,000 customers, 100,000 tickets) into a data folder, ready for
// the program to open with this machine's key, set up and with its owner (no password):
//   page_fixture_bench <data home>
// The page benchmark (bench/pages_bench.sh) then times the pages against it.
#include <filesystem>
#include <iostream>

#include "app.hpp"
#include "maintenance.hpp"
#include "shop_fixture.hpp"

using namespace corvane;
namespace fs = std::filesystem;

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
