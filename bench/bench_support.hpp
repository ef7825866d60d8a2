#pragma once
// Pieces shared by the fixtures of the benchmark programs.
#include <cstdlib>
#include <iostream>

#include "error.hpp"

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

}  // namespace corvane::bench
