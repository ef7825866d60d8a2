#pragma once
// Helpers for the customer, item-type and preset tests: raw SQL for rows that other parts of
// the program own (tickets, sales, …), and single-value reads.
#include <string>
#include <vector>

#include "test_support.hpp"

namespace corvane::test {

inline void sql(TestApp& app, const std::string& statements) { app.sql(statements); }

inline int64_t count(TestApp& app, const std::string& query) {
  auto r = app.db().with([&](Conn& c) {
    return c.query_one(query, [](const Row& row) { return row.i64(0); });
  });
  EXPECT_TRUE(r) << r.error().text() << "\n" << query;
  return r ? *r : -1;
}

inline std::optional<std::string> text_of(TestApp& app, const std::string& query) {
  auto r = app.db().with([&](Conn& c) {
    return c.query_one(query, [](const Row& row) { return row.opt_text(0); });
  });
  EXPECT_TRUE(r) << r.error().text() << "\n" << query;
  return r ? *r : std::nullopt;
}

// An owner who exists as an employee, so audit entries can name them.
inline void sign_in_owner(TestApp& app) {
  sql(app, "INSERT INTO employees (id, name, role) VALUES (1, 'Olga', 'owner')");
  app.sign_in_as(1, "owner");
}

}  // namespace corvane::test
