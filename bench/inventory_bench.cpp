// Inventory and purchasing commands on a catalogue of 50,000 products with 2,000 purchase
// orders.
//
// Each command is measured through the in-process dispatcher (argument decoding, access check,
// module function, reply encoding) beside the same statements run straight on the connection.
//
//   inventory_bench [--analyze] [--plans] [benchmark flags]
//
// --analyze gathers planner statistics first, as the weekly maintenance pass does; --plans
// prints the engine's query plan of each list statement.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "inventory.hpp"
#include "inventory_sql.hpp"
#include "lib.hpp"
#include "purchasing.hpp"
#include "purchasing_sql.hpp"
#include "test_support.hpp"

namespace {

using namespace corvane;
namespace fs = std::filesystem;

// Product ids are given explicitly as 1..kProducts, which product_at() and the receipt line lookup
// depend on.
constexpr int kProducts = 50'000;
constexpr int kSuppliers = 60;
constexpr int kOrders = 2'000;
// The first orders have 20 lines of a quantity no benchmark run can exhaust, so every receipt
// of the benchmark books stock.
constexpr int kReceivableOrders = 100;
// Each receipt books 1 on each of these 20 lines.
constexpr int kReceiptLines = 20;

using bench::check;

// ---- fixture ------------------------------------------------------------------------------

const char* kBrands[] = {"Apple", "Samsung", "Google", "Lenovo", "Dell",  "HP",       "Sony",
                         "Asus",  "Acer",    "Huawei", "Xiaomi", "Nokia", "Motorola", "LG"};
const char* kParts[] = {"Screen",  "Battery", "Charging port", "Cable",   "Case",     "Charger",
                        "Speaker", "Camera",  "Keyboard",      "Hinge",   "Fan",      "SSD",
                        "Memory",  "Button",  "Back glass",    "Antenna", "Adhesive", "Tool kit"};
const char* kCategories[] = {"Screens", "Batteries", "Cables",    "Cases",      "Chargers",
                             "Audio",   "Cameras",   "Keyboards", "Cooling",    "Storage",
                             "Memory",  "Tools",     "Adhesives", "Small parts"};

// Builds the whole fixture in one transaction. The fixed seed 7 makes each run produce the same
// rows, and pick(n) yields a value in [0, n).
Status generate(Db& db) {
  return db.with([](Conn& c) -> Status {
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // Employee 1 is the owner whom the session signs in as and whom the orders and ledger rows
    // name.
    TRY(c.batch("INSERT INTO employees (id, name, role) VALUES (1, 'Olive Owner', 'owner');"));
    for (int i = 1; i <= kSuppliers; ++i)
      TRY(c.exec("INSERT INTO suppliers (id, name, phone) VALUES (?1, ?2, ?3)", i,
                 "Supplier " + std::to_string(i), "555-" + std::to_string(2000 + i)));

    // Mostly tracked parts; a tenth services; one in twenty archived; about one in fifteen at
    // or below its reorder level.
    for (int i = 1; i <= kProducts; ++i) {
      // The part index chooses both the name and the category (part % 14), so parts 14 to 17 fall
      // back to categories 0 to 3: "Tool kit" (17) is filed under "Cases".
      int part = pick(18);
      bool service = pick(10) == 0;
      bool tracked = !service;
      // Services carry no stock; tracked parts start with 0 to 59 units.
      double stock = tracked ? pick(60) : 0;
      // About a third of tracked parts get a reorder level of 5 to 14.
      double reorder = tracked && pick(3) == 0 ? 5 + pick(10) : 0;
      // One tracked part in fifteen is cut to 0 to 2 units, below any reorder level above, giving
      // the low-stock filter rows to find.
      if (tracked && pick(15) == 0) stock = pick(3);
      std::string name = std::string(kBrands[pick(14)]) + " " + kParts[part] + " " +
                         std::to_string(100 + pick(900));
      std::optional<std::string> barcode;
      // Four products in five get a barcode. Because i differs, each barcode differs, e.g. product
      // 1 gets 400000007919.
      if (pick(5) != 0) barcode = std::to_string(400000000000LL + i * 7919LL);
      // The CASE sets deleted_at only when ?13 is true, which archives one product in twenty.
      TRY(c.exec(
          "INSERT INTO products (id, sku, barcode, name, kind, cost, price, taxable, track_stock, "
          "stock_qty, reorder_level, supplier_id, category, deleted_at) VALUES (?1, ?2, ?3, ?4, "
          "?5, ?6, ?7, 1, ?8, ?9, ?10, ?11, ?12, CASE WHEN ?13 THEN datetime('now') END)",
          i, "SKU-" + std::to_string(100000 + i), barcode, name, service ? "service" : "part",
          1.0 + pick(80), 5.0 + pick(200), tracked, stock, reorder, 1 + pick(kSuppliers),
          kCategories[part % 14], pick(20) == 0));
      // Only stocked tracked parts get an opening ledger row carrying their starting quantity.
      if (tracked && stock != 0)
        TRY(c.exec(inventory::sql::kInsertLedger, i, stock, "adjust", nullptr, nullptr,
                   "Opening balance", nullptr));
    }

    // Older orders are received or cancelled; the newest are drafts and open orders.
    int64_t item_id = 0;
    // Orders 1 to 100 are open and receivable. The newest 150 (1851 to 2000) are split between
    // draft and ordered. Of the rest, one in twelve is cancelled and the others received.
    for (int i = 1; i <= kOrders; ++i) {
      bool receivable = i <= kReceivableOrders;
      int lines = receivable ? kReceiptLines : 1 + pick(12);
      const char* status = receivable          ? "ordered"
                           : i > kOrders - 150 ? (pick(2) ? "draft" : "ordered")
                           : pick(12) == 0     ? "cancelled"
                                               : "received";
      bool received = std::string_view(status) == "received";
      TRY(c.exec(
          "INSERT INTO purchase_orders (id, number, supplier_id, employee_id, status, total, "
          "received_at) VALUES (?1, ?2, ?3, 1, ?4, 0, CASE WHEN ?5 THEN datetime('now') END)",
          i, 1000 + i, 1 + pick(kSuppliers), status, received));
      for (int k = 0; k < lines; ++k) {
        int64_t product = 1 + pick(kProducts);
        // A quantity of 1e9 on receivable lines outlasts any number of receipts of 1 unit.
        double qty = receivable ? 1e9 : 1 + pick(20);
        TRY(c.exec(
            "INSERT INTO purchase_order_items (id, po_id, product_id, description, qty, "
            "unit_cost, qty_received, sort_order) VALUES (?1, ?2, ?3, 'Part', ?4, ?5, ?6, ?7)",
            ++item_id, i, product, qty, 1.0 + pick(50), received ? qty : 0.0, k));
      }
      // The order total is computed after its lines exist, from the sum of qty × unit_cost rounded
      // to cents.
      TRY(
          c.exec("UPDATE purchase_orders SET total = (SELECT ROUND(SUM(qty * unit_cost), 2) FROM "
                 "purchase_order_items WHERE po_id = ?1) WHERE id = ?1",
                 i));
    }
    // The order counter resumes after the last number written, 1000 + 2000 = 3000.
    TRY(c.exec("UPDATE counters SET value = ?1 WHERE name = 'po_number'", 1000 + kOrders));
    return tx.commit();
  });
}

// ---- the two ways of running a statement ---------------------------------------------------

AppState* g_app = nullptr;

// Routes a command benchmark through the single app set up in main().
void run_command(benchmark::State& st, const char* name, const json& args) {
  bench::run_command(st, *g_app, name, args);
}

using bench::raw_rows;

// One product-list filter. `name` labels the benchmark, and an empty query or category becomes
// JSON null in the command arguments.
struct ListCase {
  const char* name;
  std::optional<std::string> query;
  bool low_stock_only;
  std::optional<std::string> category;
};

// includeArchived is false here and false in the list_query calls, so the command and the raw run
// filter the same rows.
json list_args(const ListCase& l) {
  return {{"query", l.query ? json(*l.query) : json(nullptr)},
          {"lowStockOnly", l.low_stock_only},
          {"includeArchived", false},
          {"category", l.category ? json(*l.category) : json(nullptr)}};
}

// Builds the statement text and parameters once, outside the timed loop, then times only
// preparing, binding and reading.
void raw_list(benchmark::State& st, const ListCase& l) {
  auto q = inventory::sql::list_query(l.query, l.low_stock_only, false, l.category);
  bench::run_raw_list(st, g_app->database(), q.text, q.params, inventory::row_to_product);
}

// Steps through the catalogue by 7919 so consecutive iterations touch scattered rows: i=0 gives 1,
// i=1 gives 7920, i=7 gives 5434. The result stays in 1..50,000 for non-negative i.
int64_t product_at(int64_t i) { return 1 + (i * 7919) % kProducts; }

// Each iteration asks for the next product of the product_at sequence, so the run is not served by
// one cached row.
void cmd_get(benchmark::State& st) {
  bench::run_command_with(st, *g_app, "get_product", [](int64_t i) {
    return json{{"id", product_at(i)}};
  });
}

// Follows the same id sequence as cmd_get. The id is bound as text because raw_rows binds strings.
void raw_get(benchmark::State& st) {
  int64_t i = 0;
  for (auto _ : st) {
    std::vector<std::string> id{std::to_string(product_at(i++))};
    auto n = g_app->database().with([&](Conn& c) {
      return raw_rows(c, inventory::sql::kGetProduct, id, inventory::row_to_product);
    });
    if (!n) return st.SkipWithError(n.error().text().c_str());
  }
}

// Each iteration adds one unit, so stock on the touched products grows as the run goes on.
void cmd_adjust(benchmark::State& st) {
  bench::run_command_with(st, *g_app, "adjust_stock", [](int64_t i) {
    return json{{"productId", product_at(i)},
                {"delta", 1},
                {"reason", "adjust"},
                {"note", "count"},
                {"employeeId", nullptr}};
  });
}

// Repeats the stock adjustment's statements by hand: add stock, write a ledger row naming employee
// 1, read the new stock back, commit.
void raw_adjust(benchmark::State& st) {
  int64_t i = 0;
  for (auto _ : st) {
    int64_t id = product_at(i++);
    auto r = g_app->database().with([&](Conn& c) -> Result<double> {
      TRY_ASSIGN(Tx tx, Tx::begin(c));
      TRY(c.exec(inventory::sql::kAddStock, id, 1.0));
      TRY(c.exec(inventory::sql::kInsertLedger, id, 1.0, "adjust", nullptr, nullptr, "count",
                 int64_t{1}));
      TRY_ASSIGN(double after,
                 c.query_one(
                     inventory::sql::kStockOf, [](const Row& r) { return r.f64(0); }, id));
      TRY(tx.commit());
      return after;
    });
    if (!r) return st.SkipWithError(r.error().text().c_str());
  }
}

// The line ids of each receivable order, read once.
std::vector<std::vector<int64_t>> g_lines;

// Builds receipt arguments receiving 1 unit on each line of the order. Order ids start at 1, hence
// the order - 1 index into g_lines.
json receipt_args(int64_t order) {
  json lines = json::array();
  for (int64_t id : g_lines[order - 1]) lines.push_back({{"item_id", id}, {"qty", 1}});
  return {{"id", order}, {"lines", lines}, {"employeeId", nullptr}};
}

// All 100 argument sets are built before timing starts. Iteration i receives order i % 100 + 1,
// spreading receipts across the open orders.
void cmd_receive(benchmark::State& st) {
  std::vector<json> args;
  for (int64_t o = 1; o <= kReceivableOrders; ++o) args.push_back(receipt_args(o));
  bench::run_command_with(st, *g_app, "receive_purchase_order_items",
                          [&](int64_t i) -> const json& { return args[i % args.size()]; });
}

// The receipt's statements by hand, cycling through orders 1 to 100 as cmd_receive does.
void raw_receive(benchmark::State& st) {
  namespace sql = purchasing::sql;
  size_t i = 0;
  for (auto _ : st) {
    int64_t order = static_cast<int64_t>(i++ % kReceivableOrders) + 1;
    auto r = g_app->database().with([&](Conn& c) -> Status {
      TRY_ASSIGN(Tx tx, Tx::begin(c));
      // The status is read and kept from being optimised away, so its cost stays in the figure.
      TRY_ASSIGN(std::string status,
                 c.query_one(
                     sql::kLiveStatus, [](const Row& r) { return r.text(0); }, order));
      benchmark::DoNotOptimize(status.data());
      for (int64_t item : g_lines[order - 1]) {
        TRY_ASSIGN(sql::OrderLine line,
                   c.query_one(sql::kOrderLine, sql::row_to_order_line, item, order));
        // Untracked lines add no stock and write no ledger row.
        if (line.track_stock) {
          TRY(c.exec(inventory::sql::kAddStock, *line.product_id, 1.0));
          TRY(c.exec(inventory::sql::kInsertLedger, *line.product_id, 1.0, "receive",
                     "purchase_order", order, nullptr, int64_t{1}));
        }
        // The product's cost is updated only from a positive unit cost.
        if (line.unit_cost > 0) TRY(c.exec(sql::kSetCost, *line.product_id, line.unit_cost));
        TRY(c.exec(sql::kAddReceived, item, 1.0));
      }
      // The remaining quantity is read as the command would. kMarkOrdered then runs whatever it
      // shows.
      TRY_ASSIGN(double remaining,
                 c.query_one(
                     sql::kRemaining, [](const Row& r) { return r.f64(0); }, order));
      benchmark::DoNotOptimize(remaining);
      TRY(c.exec(sql::kMarkOrdered, order));
      return tx.commit();
    });
    if (!r) return st.SkipWithError(r.error().text().c_str());
  }
}

// Uses the same list_query arguments as raw_list, so each printed plan belongs to the statement
// that raw_list times.
void print_plans(Db& db, const std::vector<ListCase>& lists) {
  db.with([&](Conn& c) {
    for (const auto& l : lists) {
      auto q = inventory::sql::list_query(l.query, l.low_stock_only, false, l.category);
      bench::print_plan(c, l.name, q.text, q.params);
    }
  });
}

}  // namespace

// The steps run in a fixed order: read flags, open the database, build the fixture, analyse if
// asked, load receipt lines, set up the signed-in app, register the benchmarks, run them.
int main(int argc, char** argv) {
  auto [analyze, plans] = bench::init(argc, argv);

  test::TempDir dir;
  auto db = Db::open_with_key(dir.path() / "corvane.db", test::kTestKey);
  if (!db) {
    std::cerr << db.error().text() << "\n";
    return 1;
  }
  auto t0 = std::chrono::steady_clock::now();
  check(generate(**db), "fixture");
  if (analyze) bench::analyze(**db);
  bench::print_fixture_time(
      std::to_string(kProducts) + " products, " + std::to_string(kOrders) + " purchase orders", t0,
      analyze);

  // Reads the lines of orders 1 to 100 in id order, so each order's list in g_lines keeps its
  // insertion order.
  auto lines = (*db)->with([](Conn& c) {
    return c.query(
        "SELECT po_id, id FROM purchase_order_items WHERE po_id <= ?1 ORDER BY id",
        [](const Row& r) {
          return std::pair{r.i64(0), r.i64(1)};
        },
        int64_t{kReceivableOrders});
  });
  if (!lines) return 1;
  g_lines.resize(kReceivableOrders);
  // po is 1-based, so order 1 goes to slot 0.
  for (auto [po, id] : *lines) g_lines[po - 1].push_back(id);

  std::vector<ListCase> lists = {
      {"no_filter", std::nullopt, false, std::nullopt},
      {"search_common", "cable", false, std::nullopt},
      {"search_sku", "SKU-1234", false, std::nullopt},
      {"search_no_match", "zanzibar", false, std::nullopt},
      {"low_stock", std::nullopt, true, std::nullopt},
      {"category", std::nullopt, false, "Batteries"},
  };
  if (plans) print_plans(**db, lists);

  // Signs in employee 1 as owner, so the commands pass their access checks.
  test::FixedHost host(dir.path());
  AppState state;
  state.db = *db;
  state.host = &host;
  state.session.set(1, "owner", json::object());
  // g_app points at a local of main(). This holds because every benchmark runs inside
  // RunSpecifiedBenchmarks below.
  g_app = &state;

  auto us = benchmark::kMicrosecond;
  for (const auto& l : lists) {
    json args = list_args(l);
    // Each lambda captures its own copy of args (and of l below), so the values outlive this loop
    // iteration.
    benchmark::RegisterBenchmark(
        (std::string("list_products/") + l.name + "/command").c_str(),
        [args](benchmark::State& st) { run_command(st, "list_products", args); })
        ->Unit(us);
    benchmark::RegisterBenchmark((std::string("list_products/") + l.name + "/raw").c_str(),
                                 [l](benchmark::State& st) { raw_list(st, l); })
        ->Unit(us);
  }
  benchmark::RegisterBenchmark("get_product/command", cmd_get)->Unit(us);
  benchmark::RegisterBenchmark("get_product/raw", raw_get)->Unit(us);
  benchmark::RegisterBenchmark("adjust_stock/command", cmd_adjust)->Unit(us);
  benchmark::RegisterBenchmark("adjust_stock/raw", raw_adjust)->Unit(us);
  benchmark::RegisterBenchmark("receive_purchase_order_items/20_lines/command", cmd_receive)
      ->Unit(us);
  benchmark::RegisterBenchmark("receive_purchase_order_items/20_lines/raw", raw_receive)->Unit(us);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
