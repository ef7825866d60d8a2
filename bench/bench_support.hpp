#pragma once
// Pieces shared by the fixtures of the benchmark programs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "app.hpp"
#include "db.hpp"
#include "lib.hpp"

namespace corvane::bench {

// Ends the program when a fixture step fails: figures taken on half a fixture mean nothing.
inline void check(const Status& s, const char* what) {
  if (!s) {
    std::cerr << what << ": " << s.error().text() << "\n";
    std::exit(1);
  }
}

// The staff of every fixture: an owner, two technicians, a manager and a cashier.
inline constexpr const char* kStaffSql =
    "INSERT INTO employees (id, name, role) VALUES (1, 'Olive Owner', 'owner'), "
    "(2, 'Tom Tech', 'technician'), (3, 'Tara Tech', 'technician'), "
    "(4, 'Max Manager', 'manager'), (5, 'Cass Cashier', 'cashier');";

// Steps a bound statement to its end, reading every row with `map` as a command would; returns
// the number of rows.
template <class Map>
Result<size_t> read_rows(Stmt& s, Map map) {
  size_t n = 0;
  for (;;) {
    TRY_ASSIGN(bool more, s.step());
    if (!more) break;
    benchmark::DoNotOptimize(map(s.row()));
    ++n;
  }
  return n;
}

// Runs one command through the in-process dispatcher per iteration, as the shell would; the
// reply's size is reported.
inline void run_command(benchmark::State& st, AppState& app, const char* name, const json& args) {
  size_t bytes = 0;
  for (auto _ : st) {
    auto r = dispatch(app, name, args);
    if (!r || !r->ok) return st.SkipWithError(r ? r->body.c_str() : "no such command");
    benchmark::DoNotOptimize(r->body.data());
    bytes = r->body.size();
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace corvane::bench
