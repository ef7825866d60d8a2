#pragma once
// Pieces shared by the fixtures of the benchmark programs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "db.hpp"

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

}  // namespace corvane::bench
