// Point-of-sale and document commands on a shop with 200,000 sales and 50,000 documents.
//
// Each command is measured through the in-process dispatcher (argument decoding, access check,
// module function, reply encoding) beside the same statements run straight on the connection;
// create_sale beside the module function alone (its statements without the dispatcher).
//
//   sales_bench [--analyze] [--plans] [benchmark flags]
//
// --analyze gathers planner statistics first, as the weekly maintenance pass does; --plans
// prints the engine's query plan of each read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "documents.hpp"
#include "lib.hpp"
#include "sales.hpp"
#include "suggestions.hpp"
#include "test_support.hpp"

namespace {

using namespace corvane;

// Fixture sizes. kCustomers bounds the random customer ids on sales and documents. kSales also
// sets the sale_number counter written at the end of generate.
constexpr int kCustomers = 5'000;
constexpr int kProducts = 200;
constexpr int kSales = 200'000;
constexpr int kDocuments = 50'000;

using bench::check;

// Texts used both for product names (product i takes entry i % kWorkCount) and for random line
// descriptions, so the suggestion benchmarks search these strings; two entries contain "Screen",
// one contains "Thermal", none contains "zanzibar".
const char* kWork[] = {"Screen replacement", "Battery swap",     "Charging port repair",
                       "Diagnostic fee",     "Data recovery",    "Water damage clean",
                       "Back glass",         "Camera module",    "Keyboard replacement",
                       "Fan service",        "Hinge repair",     "Software reinstall",
                       "Screen protector",   "Phone case",       "USB-C cable",
                       "Wall charger",       "Tempered glass",   "Speaker repair",
                       "Microphone repair",  "Button repair",    "SIM tray",
                       "Labour (per hour)",  "Expedited service", "Thermal paste"};
// Element count taken from the array itself, so pick(kWorkCount) and i % kWorkCount stay in range
// if entries are added.
constexpr int kWorkCount = sizeof kWork / sizeof kWork[0];
// Seven statuses, matching the literal pick(7) in the document loop; a status added here without
// changing that literal is never chosen.
const char* kDocStatus[] = {"draft", "sent", "partial", "paid", "void", "accepted", "converted"};

// Builds the whole fixture on one connection inside one transaction; any failing statement returns
// early through TRY, so the commit is reached only when every insert succeeded.
Status generate(Db& db) {
  return db.with([](Conn& c) -> Status {
    // Fixed seed: ids, customers, prices and statuses are the same every run; only the timestamps
    // move, since they are based on the current clock.
    std::mt19937 rng(7);
    // Returns 0 to n-1 by taking the 32-bit draw modulo n; pick(3) == 0 holds for about one draw
    // in three.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY(c.batch("INSERT INTO employees (id, name, role) VALUES (1, 'Olive Owner', 'owner'), "
                "(2, 'Cass Cashier', 'cashier');"));
    // Customers get ids 1 to kCustomers, so later random ids 1 + pick(kCustomers) always refer to
    // an existing row.
    for (int i = 1; i <= kCustomers; ++i)
      TRY(c.exec("INSERT INTO customers (id, name) VALUES (?1, ?2)", i,
                 "Customer " + std::to_string(i)));
    // Product i costs 2 + i % 17 and sells for 9 + i % 40, with stock tracked unless i is a
    // multiple of 3; for example, product 1 costs 3 and sells for 10, and product 3 is untracked.
    // Every product starts with 1,000,000 in stock.
    for (int i = 1; i <= kProducts; ++i)
      TRY(c.exec("INSERT INTO products (id, name, cost, price, track_stock, stock_qty) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, 1000000)",
                 i, std::string(kWork[i % kWorkCount]) + " " + std::to_string(i), 2.0 + i % 17,
                 9.0 + i % 40, i % 3 != 0));
    // Three years of trade, oldest first, the newest few hundred today.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Three 365-day years in seconds: 94,608,000.
    const int64_t span = 3 * 365 * 86400;
    for (int i = 1; i <= kSales; ++i) {
      // Sales are spread evenly: sale 1 falls about three years back and sale kSales lands exactly
      // on now, 94,608,000 / 200,000 = 473 seconds apart (about 182 a day); span is int64, so span
      // * i cannot overflow.
      int64_t at = now - span + span * i / kSales;
      std::optional<int64_t> customer;
      // About a third of sales get a random customer; the rest bind the empty optional as NULL.
      if (pick(3) == 0) customer = 1 + pick(kCustomers);
      int lines = 1 + pick(3);
      double subtotal = 0;
      TRY(c.exec("INSERT INTO sales (id, number, customer_id, employee_id, status, subtotal, "
                 "total, created_at) VALUES (?1, ?2, ?3, 2, ?4, 0, 0, datetime(?5, 'unixepoch'))",
                 i, 1000 + i, customer, pick(50) == 0 ? "void" : "completed", at));
      for (int k = 0; k < lines; ++k) {
        // Whole-unit prices from 5 to 204 at quantity 1, so line_total equals unit_price.
        double price = 5 + pick(200);
        subtotal += price;
        TRY(c.exec("INSERT INTO sale_items (sale_id, product_id, description, kind, qty, "
                   "unit_price, taxable, line_total) VALUES (?1, ?2, ?3, 'product', 1, ?4, 1, ?4)",
                   i, 1 + pick(kProducts), kWork[pick(kWorkCount)], price));
      }
      // Subtotal and total both become the plain sum of the lines; no tax is added.
      TRY(c.exec("UPDATE sales SET subtotal = ?2, total = ?2 WHERE id = ?1", i, subtotal));
      // One cash payment for the full amount, void sales included.
      TRY(c.exec("INSERT INTO payments (sale_id, method, amount) VALUES (?1, 'cash', ?2)", i,
                 subtotal));
    }
    // Separate counters, so quotes and invoices each number upward from 1001 independently; the
    // first quote and the first invoice are both 1001.
    int quotes = 0, invoices = 0;
    for (int i = 1; i <= kDocuments; ++i) {
      int64_t at = now - span + span * i / kDocuments;
      bool quote = pick(2) == 0;
      int number = 1000 + (quote ? ++quotes : ++invoices);
      double total = 20 + pick(500);
      TRY(c.exec("INSERT INTO documents (id, kind, number, customer_id, employee_id, status, "
                 "subtotal, total, amount_paid, created_at) "
                 "VALUES (?1, ?2, ?3, ?4, 1, ?5, ?6, ?6, ?7, datetime(?8, 'unixepoch'))",
                 i, quote ? "quote" : "invoice", number, 1 + pick(kCustomers),
                 kDocStatus[pick(7)], total, pick(2) == 0 ? total : 0.0, at));
      // One to three service lines per document, priced 10 to 99; the document totals are not
      // derived from them.
      for (int k = 0, n = 1 + pick(3); k < n; ++k)
        TRY(c.exec("INSERT INTO document_items (document_id, description, kind, qty, unit_price, "
                   "taxable, line_total) VALUES (?1, ?2, 'service', 1, ?3, 1, ?3)",
                   i, kWork[pick(kWorkCount)], 10.0 + pick(90)));
    }
    // Sets the sale_number counter to the highest generated number, 1000 + 200,000 = 201,000.
    TRY(c.exec("UPDATE counters SET value = ?1 WHERE name = 'sale_number'", 1000 + kSales));
    return tx.commit();
  });
}

// Assigned in main before any benchmark runs; the wrappers below dereference it, so they must not
// be called earlier.
AppState* g_app = nullptr;

// Goes through the dispatcher using the owner session set up in main.
void run_command(benchmark::State& st, const char* name, const json& args) {
  bench::run_command(st, *g_app, name, args);
}

// The statement from the connection's cache, bound, stepped, each row read into its record.
template <class Map, class... P>
void raw_rows(benchmark::State& st, const char* text, Map map, const P&... params) {
  // Uses the same database as the command path, so both variants read identical data.
  bench::run_raw(st, g_app->database(), text, map, params...);
}

// Five lines, two of them tracked products.
json sale_lines() {
  // An empty product becomes JSON null, giving a free-text line with no stock item.
  auto line = [](std::optional<int64_t> product, const char* what, double price) {
    return json{{"product_id", product ? json(*product) : json(nullptr)},
                {"description", what},
                {"kind", "product"},
                {"qty", 1},
                {"unit_price", price},
                {"taxable", true}};
  };
  // Products 1 and 2 track stock (ids not multiples of 3) while product 3 does not; the five
  // prices sum to 91.49 before the 0.2 tax rate.
  return {line(1, "Tracked one", 19.99), line(2, "Tracked two", 4.5), line(3, "Untracked", 12),
          line(std::nullopt, "Labour", 45), line(std::nullopt, "Expedited service", 10)};
}

// The module's own statements for that sale, without the dispatcher's decoding, access
// checks, settings reads and reply.
void module_create(benchmark::State& st) {
  // Decoded once outside the timed loop, so iterations measure only sales::create; the payload is
  // the same one the create_sale command sends.
  NewSale sale = codec::decode<NewSale>(json{{"customer_id", 42},
                                             {"ticket_id", nullptr},
                                             {"employee_id", 1},
                                             {"items", sale_lines()},
                                             {"payments", {{{"method", "cash"}, {"amount", 100}}}},
                                             {"tax_rate", 0.2},
                                             {"note", nullptr}});
  for (auto _ : st) {
    // Each iteration inserts a new sale; the first error stops the benchmark with its text.
    auto r = sales::create(g_app->database(), sale, sales::Flags{});
    if (!r) return st.SkipWithError(r.error().text().c_str());
  }
}

// Prints plans for the module's own SQL constants, so they are the same statements the raw
// benchmarks run.
void print_plans(Db& db) {
  struct Q {
    const char* name;
    const char* text;
  } qs[] = {{"list_sales", sales::sql::kList},
            {"sales_today", sales::sql::kToday},
            {"list_documents", documents::sql::kList},
            {"suggestions", suggestions::sql::kLines}};
  db.with([&](Conn& c) {
    for (const auto& q : qs) bench::print_plan(c, q.name, q.text);
  });
}

}  // namespace

int main(int argc, char** argv) {
  auto [analyze, plans] = bench::init(argc, argv);

  // The database file lives in a temporary directory and is opened with the test key; an open
  // failure exits with status 1.
  test::TempDir dir;
  auto db = Db::open_with_key(dir.path() / "corvane.db", test::kTestKey);
  if (!db) {
    std::cerr << db.error().text() << "\n";
    return 1;
  }
  // Taken before generation, so the printed time covers the fixture plus the analyze pass when
  // requested.
  auto t0 = std::chrono::steady_clock::now();
  check(generate(**db), "fixture");
  if (analyze) bench::analyze(**db);
  bench::print_fixture_time(
      std::to_string(kSales) + " sales, " + std::to_string(kDocuments) + " documents", t0, analyze);
  if (plans) print_plans(**db);

  // The state gets the generated database, a host rooted in the temp directory, and a session for
  // employee 1, the owner row inserted by generate.
  test::FixedHost host(dir.path());
  AppState state;
  state.db = *db;
  state.host = &host;
  state.session.set(1, "owner", json::object());
  g_app = &state;

  auto us = benchmark::kMicrosecond;
  auto reg = [&](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(us);
  };
  reg("list_sales/100/command",
      [](benchmark::State& st) { run_command(st, "list_sales", json{{"limit", 100}}); });
  reg("list_sales/100/raw", [](benchmark::State& st) {
    raw_rows(st, sales::sql::kList, sales::row_to_list_item, int64_t{100});
  });
  reg("sales_today/command",
      [](benchmark::State& st) { run_command(st, "sales_today", json::object()); });
  reg("sales_today/raw", [](benchmark::State& st) {
    // Each row is reduced to a number so the reads are not discarded.
    raw_rows(st, sales::sql::kToday, [](const Row& r) { return r.f64(0) + r.i64(1); });
  });
  struct DocCase {
    const char* name;
    const char* kind;
    std::optional<std::string> status;
  } docs[] = {{"invoice/all", "invoice", std::nullopt},
              {"quote/all", "quote", std::nullopt},
              {"invoice/paid", "invoice", "paid"}};
  for (const auto& d : docs) {
    // A missing status goes to the command as JSON null and to the raw statement as an empty
    // optional.
    json args = {{"kind", d.kind}, {"status", d.status ? json(*d.status) : json(nullptr)}};
    // The lambdas capture args and d by value, because the loop's locals are gone by the time the
    // benchmarks run.
    reg(std::string("list_documents/") + d.name + "/command",
        [args](benchmark::State& st) { run_command(st, "list_documents", args); });
    reg(std::string("list_documents/") + d.name + "/raw", [d](benchmark::State& st) {
      raw_rows(st, documents::sql::kList, documents::row_to_list_item, std::string(d.kind),
               d.status);
    });
  }
  struct Query {
    const char* name;
    const char* text;
  } queries[] = {{"empty", ""}, {"common", "screen"}, {"rare", "thermal"}, {"none", "zanzibar"}};
  for (const auto& q : queries) {
    reg(std::string("line_item_suggestions/") + q.name + "/command", [q](benchmark::State& st) {
      run_command(st, "line_item_suggestions", json{{"query", q.text}, {"limit", nullptr}});
    });
    reg(std::string("line_item_suggestions/") + q.name + "/raw", [q](benchmark::State& st) {
      // The search text is bound twice: as given and wrapped in % wildcards, so "screen" becomes
      // "%screen%".
      raw_rows(st, suggestions::sql::kLines, [](const Row& r) { return r.text(0).size(); },
               std::string(q.text), "%" + std::string(q.text) + "%");
    });
  }
  // Last: each run adds sales.
  reg("create_sale/5_lines_2_tracked/command", [](benchmark::State& st) {
    // Same sale as module_create, so the two variants differ only by the dispatcher's work.
    run_command(st, "create_sale",
                json{{"sale",
                      {{"customer_id", 42},
                       {"ticket_id", nullptr},
                       {"employee_id", 1},
                       {"items", sale_lines()},
                       {"payments", {{{"method", "cash"}, {"amount", 100}}}},
                       {"tax_rate", 0.2},
                       {"note", nullptr}}}});
  });
  // Runs after the command variant, on tables already grown by its sales.
  reg("create_sale/5_lines_2_tracked/module", module_create);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
