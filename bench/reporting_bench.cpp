// The business report, the global search and the CSV import on the sample shop scaled up to
// 20,000 customers, 100,000 tickets, 50,000 products and 200,000 sales over two years.
//
// Each command is measured through the in-process dispatcher (argument decoding, access check,
// module function, reply encoding) beside the same statements run straight on the connection.
//
//   reporting_bench [--analyze] [--lookup-indexes] [benchmark flags]
//
// --analyze gathers planner statistics first, as the weekly maintenance pass does;
// --lookup-indexes adds indexes that the schema does not have, on the case-folded names and
// codes that the import's duplicate tests compare, to show what they would change.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "lib.hpp"
#include "reporting.hpp"
#include "sampledata.hpp"
#include "search.hpp"
#include "test_support.hpp"

namespace {

using namespace corvane;
using bench::check;

// Row counts of the bulk added on top of the sample shop.
constexpr int kCustomers = 20'000;
constexpr int kTickets = 100'000;
constexpr int kProducts = 50'000;
constexpr int kSales = 200'000;
constexpr int kImportRows = 10'000;
// 730 × 1440 = 1,051,200 minutes.
constexpr int kMinutesSpan = 730 * 1440;  // two years back from now

const char* kFirst[] = {"Jane",  "John", "Maria", "Ahmed", "Li",   "Olga", "Pedro",
                        "Aisha", "Tom",  "Sara",  "Ken",   "Nina", "Omar", "Eva",
                        "Raj",   "Lucy", "Mark",  "Ines",  "Yuki", "Paul"};
const char* kLast[] = {"Smith",  "Jones",  "Brown",  "Taylor", "Wilson", "Davies", "Evans",
                       "Thomas", "Walker", "Wright", "Hughes", "Green",  "Hall",   "Wood",
                       "Clarke", "White",  "Harris", "Martin", "Cooper", "King",   "Baker",
                       "Allen",  "Young",  "Moore",  "Scott"};
const char* kFaults[] = {"Cracked screen", "Battery drains fast", "Will not charge",
                         "No power",       "Water damage",        "Slow start-up",
                         "No sound",       "Camera blurry"};
const char* kStatuses[] = {"intake", "diagnosing", "in_progress",
                           "ready",  "completed",  "cancelled"};

// The sample shop first (as the command makes it), then the bulk, all through plain SQL.
Status scale_up(Db& db) {
  return db.with([](Conn& c) -> Status {
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // ago(i, n) goes back i/n of the two years: ago(n, n) is the full span, and ago(1, 100000) is
    // 10 minutes, since 1,051,200 / 100,000 truncates to 10.
    auto ago = [&](int i, int n) {
      return "-" + std::to_string(int64_t{i} * kMinutesSpan / n) + " minutes";
    };
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // These staff join the owner (id 1) and whoever the sample data adds; sales draw employee ids
    // 1 to 6 from pick(6).
    TRY(
        c.batch("INSERT INTO employees (name, role) VALUES ('Tara Tech', 'technician'), "
                "('Max Manager', 'manager');"));
    for (int i = 0; i < kCustomers; ++i) {
      // First names cycle every 20 and last names every 500 rows, and the number keeps each name
      // unique. "Smith" (last index 0) lands on 20 of every 500 customers: 800 of the 20,000.
      std::string name =
          std::string(kFirst[i % 20]) + " " + kLast[(i / 20) % 25] + " " + std::to_string(i);
      TRY(c.exec("INSERT INTO customers (name, phone, email) VALUES (?1, ?2, ?3)", name,
                 "555-" + std::to_string(1'000'000 + i), "c" + std::to_string(i) + "@example.com"));
    }
    // One customer whose name nothing else shares: the rare search.
    TRY(c.exec("INSERT INTO customers (name, phone) VALUES ('Quentin Xylander', '555-0199')"));
    // The oldest ticket comes first, so ids rise with created_at.
    for (int i = 0; i < kTickets; ++i) {
      const char* status = kStatuses[pick(6)];
      bool closed =
          std::string_view(status) == "completed" || std::string_view(status) == "cancelled";
      // Customer ids 27 to 20,026. ?5 is used twice, so a closed ticket closes two days after it
      // opened.
      TRY(c.exec(
          "INSERT INTO tickets (number, customer_id, status_key, reported_fault, created_at, "
          "closed_at) VALUES (?1, ?2, ?3, ?4, datetime('now', ?5), "
          "CASE WHEN ?6 THEN datetime('now', ?5, '+2 days') END)",
          100'000 + i, 27 + pick(kCustomers), status, kFaults[pick(8)], ago(kTickets - i, kTickets),
          closed));
    }
    for (int i = 0; i < kProducts; ++i) {
      // Three products in four track stock.
      bool tracked = pick(4) != 0;
      TRY(c.exec(
          "INSERT INTO products (sku, barcode, name, kind, cost, price, track_stock, stock_qty, "
          "reorder_level) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
          "BLK-" + std::to_string(i), std::to_string(4'000'000'000LL + i),
          std::string("Part ") + kLast[i % 25] + " " + std::to_string(i),
          i % 10 == 0 ? "service" : "part", 1.0 + pick(80), 5.0 + pick(200), tracked,
          static_cast<double>(pick(30)), static_cast<double>(pick(6))));
    }
    for (int i = 0; i < kSales; ++i) {
      int lines = 1 + pick(3);
      double subtotal = 0;
      std::vector<std::pair<int64_t, double>> picked;
      for (int l = 0; l < lines; ++l) {
        double price = 5.0 + pick(200);
        // Products are drawn from ids 32 to 50,031.
        picked.emplace_back(32 + pick(kProducts), price);
        subtotal += price;
      }
      // Two sales in three name a customer, one in fifty is void, and tax is 8.5% of the subtotal.
      TRY(c.exec(
          "INSERT INTO sales (number, customer_id, employee_id, status, subtotal, tax, total, "
          "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, datetime('now', ?8))",
          100'000 + i, pick(3) ? std::optional<int64_t>(27 + pick(kCustomers)) : std::nullopt,
          1 + pick(6), pick(50) == 0 ? "void" : "completed", subtotal, subtotal * 0.085,
          subtotal * 1.085, ago(kSales - i, kSales)));
      // Read right after the sale insert, before any item insert changes it.
      int64_t sale = c.last_insert_id();
      for (const auto& [product, price] : picked) {
        // A CASE without ELSE gives NULL, so about half the lines have no unit cost; the rest cost
        // 40% of their price.
        TRY(c.exec(
            "INSERT INTO sale_items (sale_id, product_id, description, qty, unit_price, "
            "line_total, unit_cost) VALUES (?1, ?2, (SELECT name FROM products WHERE id = ?2), "
            "1, ?3, ?3, CASE WHEN ?4 THEN ?3 * 0.4 END)",
            sale, product, price, pick(2) == 0));
      }
    }
    return tx.commit();
  });
}

constexpr const char* kLookupIndexes =
    "CREATE INDEX bench_customers_lower_name ON customers(lower(name));"
    "CREATE INDEX bench_suppliers_lower_name ON suppliers(lower(name));"
    "CREATE INDEX bench_products_lower_name ON products(lower(name));"
    "CREATE INDEX bench_products_sku ON products(sku);"
    "CREATE INDEX bench_products_lower_sku ON products(lower(sku));"
    "CREATE INDEX bench_products_lower_barcode ON products(lower(barcode));";

AppState* g_app = nullptr;

void run_command(benchmark::State& st, const char* name, const json& args) {
  bench::run_command(st, *g_app, name, args);
}

// Each statement prepared (from the connection's cache), bound with the parameters it takes
// and stepped to its end, reading the first column of every row; no JSON.
void run_raw(benchmark::State& st, const std::vector<std::string_view>& statements,
             const std::string& p1, const std::string& p2) {
  // Runs the listed statements one after another in each iteration and reports the sum of their
  // row counts.
  bench::run_counted(st, g_app->database(), [&](Conn& c) -> Result<size_t> {
    size_t total = 0;
    for (std::string_view text : statements) {
      TRY_ASSIGN(Stmt s, c.prepare(text));
      // Binds only as many of p1 and p2 as each statement declares, so statements taking zero, one
      // or two parameters share one list.
      int params = sqlite3_bind_parameter_count(s.raw());
      if (params >= 1) TRY(s.bind(1, p1));
      if (params >= 2) TRY(s.bind(2, p2));
      // Only column 0 is read, as text, from each row.
      TRY_ASSIGN(size_t got, bench::read_rows(s, [](const Row& r) { return r.text(0); }));
      total += got;
    }
    return total;
  });
}

std::string local_day(int offset) { return sampledata::day(offset); }

// Rows of one import, named apart for each run so every run adds them all.
json customer_rows(int run) {
  json rows = json::array();
  // Names and emails carry the run number and row, so they are new on every run; phones repeat
  // every 100 rows.
  for (int i = 0; i < kImportRows; ++i)
    rows.push_back({{"name", "Imported " + std::to_string(run) + "-" + std::to_string(i)},
                    {"phone", "(555) 01" + std::to_string(i % 100)},
                    {"email", "i" + std::to_string(run) + "-" + std::to_string(i) + "@example.com"},
                    {"address", "1 Road"}});
  return rows;
}
json product_rows(int run) {
  json rows = json::array();
  for (int i = 0; i < kImportRows; ++i)
    rows.push_back({{"name", "Imported part " + std::to_string(run) + "-" + std::to_string(i)},
                    {"sku", "IMP-" + std::to_string(run) + "-" + std::to_string(i)},
                    {"price", 9.99},
                    {"cost", 4},
                    {"stock_qty", 3}});
  return rows;
}

// `run` is function-static, so both import commands draw from one counter and no run repeats
// another's names. The rows are built with the clock paused, so only dispatch is timed.
void import_command(benchmark::State& st, const char* cmd, json (*rows)(int)) {
  static int run = 0;
  for (auto _ : st) {
    st.PauseTiming();
    json args = {{"rows", rows(++run)}};
    st.ResumeTiming();
    auto r = dispatch(*g_app, cmd, args);
    if (!r || !r->ok) return st.SkipWithError(r ? r->body.c_str() : "no such command");
    benchmark::DoNotOptimize(r->body.data());
  }
}

// The inserts alone, in one transaction, without the duplicate tests: what the tests cost.
void import_raw(benchmark::State& st, std::string_view insert) {
  // A counter separate from import_command's; the "Raw" prefix keeps its rows apart from the
  // command's.
  static int run = 0;
  for (auto _ : st) {
    ++run;
    auto s = g_app->database().with([&](Conn& c) -> Status {
      TRY_ASSIGN(Tx tx, Tx::begin(c));
      // The second value goes into phone for customers and sku for products, whichever `insert`
      // names.
      for (int i = 0; i < kImportRows; ++i)
        TRY(c.exec(insert, "Raw " + std::to_string(run) + "-" + std::to_string(i),
                   "RAW-" + std::to_string(run) + "-" + std::to_string(i)));
      return tx.commit();
    });
    if (!s) return st.SkipWithError(s.error().text().c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool lookup_indexes = false;
  // Takes --lookup-indexes for itself; everything else goes to the shared flags and Google
  // Benchmark.
  const bench::Flags flags = bench::init(argc, argv, [&](std::string_view a) {
    if (a != "--lookup-indexes") return false;
    lookup_indexes = true;
    return true;
  });
  const bool analyze = flags.analyze;

  test::TestApp app;
  auto t0 = std::chrono::steady_clock::now();
  // The owner is employee 1 before the sample data is seeded, and sign_in_as(1, …) below relies on
  // that.
  check(app.db().with([](Conn& c) {
    return c.batch("INSERT INTO employees (id, name, role) VALUES (1, 'Olive Owner', 'owner')");
  }),
        "owner");
  check(sampledata::seed(app.db()), "sample data");
  check(scale_up(app.db()), "fixture");
  // The indexes are built after the data, so their cost shows in the printed fixture time rather
  // than in the benchmarks.
  if (lookup_indexes)
    check(app.db().with([](Conn& c) { return c.batch(kLookupIndexes); }), "lookup indexes");
  if (analyze) bench::analyze(app.db());
  bench::print_fixture_time("sample shop plus " + std::to_string(kCustomers) + " customers, " +
                                std::to_string(kTickets) + " tickets, " +
                                std::to_string(kProducts) + " products, " + std::to_string(kSales) +
                                " sales",
                            t0, analyze);
  app.sign_in_as(1, "owner");
  g_app = &app.state;

  auto ms = benchmark::kMillisecond;
  namespace rs = reporting::sql;
  // The statements the raw report runs; those taking parameters get from and to.
  const std::vector<std::string_view> report = {rs::kSummary,     rs::kCogs,       rs::kByDay,
                                                rs::kTopProducts, rs::kOpened,     rs::kClosed,
                                                rs::kOpenNow,     rs::kByEmployee, rs::kStockValue};
  for (int days : {30, 365}) {
    // An inclusive range: 30 days runs from local_day(-29) to local_day(0).
    std::string from = local_day(-(days - 1)), to = local_day(0);
    std::string name = "business_report/" + std::to_string(days) + "d";
    // from, to and name are captured by value because the lambdas run after this loop ends.
    benchmark::RegisterBenchmark((name + "/command").c_str(), [=](benchmark::State& st) {
      run_command(st, "business_report", json{{"from", from}, {"to", to}});
    })->Unit(ms);
    benchmark::RegisterBenchmark((name + "/raw").c_str(), [=](benchmark::State& st) {
      run_raw(st, report, from, to);
    })->Unit(ms);
  }

  namespace ss = search::sql;
  const std::vector<std::string_view> search = {ss::kCustomers, ss::kTickets, ss::kProducts,
                                                ss::kDocuments, ss::kAppointments};
  struct Query {
    const char* name;
    const char* text;
  } queries[] = {{"common", "Smith"}, {"rare", "Xylander"}};
  for (const auto& q : queries) {
    std::string name = std::string("search/") + q.name;
    benchmark::RegisterBenchmark((name + "/command").c_str(), [=](benchmark::State& st) {
      run_command(st, "search", json{{"query", q.text}, {"limit", nullptr}});
    })->Unit(ms);
    benchmark::RegisterBenchmark((name + "/raw").c_str(), [=](benchmark::State& st) {
      // The search text is wrapped in % on both sides, and "6" is bound to statements that take a
      // second parameter.
      run_raw(st, search, std::string("%") + q.text + "%", "6");
    })->Unit(ms);
  }

  // One iteration each, since every iteration adds 10,000 rows that stay in the tables.
  benchmark::RegisterBenchmark(
      "import_customers/10k/command",
      [](benchmark::State& st) { import_command(st, "import_customers", customer_rows); })
      ->Unit(ms)
      ->Iterations(1);
  benchmark::RegisterBenchmark("import_customers/10k/raw",
                               [](benchmark::State& st) {
                                 import_raw(st,
                                            "INSERT INTO customers (name, phone) VALUES (?1, ?2)");
                               })
      ->Unit(ms)
      ->Iterations(1);
  benchmark::RegisterBenchmark(
      "import_products/10k/command",
      [](benchmark::State& st) { import_command(st, "import_products", product_rows); })
      ->Unit(ms)
      ->Iterations(1);
  benchmark::RegisterBenchmark("import_products/10k/raw",
                               [](benchmark::State& st) {
                                 import_raw(st, "INSERT INTO products (name, sku) VALUES (?1, ?2)");
                               })
      ->Unit(ms)
      ->Iterations(1);

  // Runs everything registered above, in registration order unless flags filter it.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
