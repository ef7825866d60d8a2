#pragma once
// A shop with staff, customers and items written with plain SQL, for the ticket, signature
// and attachment tests.
#include "test_support.hpp"

namespace corvane::test {

struct RepairShop : TestApp {
  RepairShop() {
    sql(R"sql(
      INSERT INTO employees (id, name, role) VALUES (1, 'Olive Owner', 'owner'),
                                                    (2, 'Tom Tech', 'technician');
      INSERT INTO customers (id, name, phone, email) VALUES
        (1, 'Jane Smith', '555-0101', 'jane@example.com'),
        (2, 'Bob Jones', NULL, NULL);
      INSERT INTO asset_types (id, key, label) VALUES (1, 'phone', 'Phone');
      INSERT INTO assets (id, customer_id, asset_type_id, name, fields) VALUES
        (1, 1, 1, 'iPhone 12', '{"colour":"blue","imei":"3519"}'),
        (2, 2, NULL, 'Old laptop', 'not json {');
    )sql");
    sign_in_as(1, "owner");
  }

  // One value of a query, as text ("NULL" for null), for checks on rows no command returns.
  std::string value(const std::string& query) {
    auto r = db().with([&](Conn& c) {
      return c.query_one(query, [](const Row& row) { return row.opt_text(0).value_or("NULL"); });
    });
    EXPECT_TRUE(r) << query << ": " << (r ? "" : r.error().text());
    return r ? *r : "";
  }
  int64_t count(const std::string& table) {
    return std::stoll(value("SELECT COUNT(*) FROM " + table));
  }

  // One case of an access table: employee 2 with the role and permissions (nobody signed in
  // when the role is null) runs the command, which must fail with `error` or, when that is
  // empty, succeed.
  struct AccessCase {
    const char* role;
    json perms;
    const char* cmd;
    json args;
    std::string error;
  };
  void expect_access(const AccessCase& c) {
    SCOPED_TRACE(std::string(c.role ? c.role : "nobody") + " " + c.cmd);
    if (c.role)
      sign_in_as(2, c.role, c.perms);
    else
      state.session.clear();
    if (c.error.empty())
      ok(c.cmd, c.args);
    else
      EXPECT_EQ(err(c.cmd, c.args), c.error);
  }

  // A ticket for Jane's phone booked in by the owner; `extra` overrides members.
  int64_t create_ticket(json extra = json::object()) {
    json input = {{"customer_id", 1},
                  {"asset_id", 1},
                  {"reported_fault", "Cracked screen"},
                  {"priority", nullptr},
                  {"assigned_employee_id", 2},
                  {"promised_at", "2030-05-01"},
                  {"created_by", 1}};
    input.update(extra);
    json id = ok("create_ticket", {{"input", input}});
    return id.is_number_integer() ? id.get<int64_t>() : -1;
  }
};

}  // namespace corvane::test
