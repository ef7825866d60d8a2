// The sample shop: what one run leaves, a second run, the counters, the kept tables, the item
// types chosen for the devices, and a failure that must leave the old data.
#include "repair_shop.hpp"

using corvane::json;
using corvane::test::RepairShop;
using corvane::test::TestApp;

namespace {

// The fixture adds rows that a seed run has to work around: a ticket, a message pointing at
// customer 1 and that ticket, a product used by a template line, and a raised ticket counter.
struct SampleShop : RepairShop {
  // What the replacement must not touch, and a template line naming a product it deletes.
  SampleShop() {
    sql(R"sql(
      INSERT INTO tickets (id, number, customer_id, status_key) VALUES (1, 1500, 1, 'intake');
      INSERT INTO messages (customer_id, ticket_id, channel, recipient, body)
        VALUES (1, 1, 'sms', '555-0101', 'Ready');
      INSERT INTO products (id, name) VALUES (1, 'Old screen');
      INSERT INTO job_templates (id, name) VALUES (1, 'Screen job');
      INSERT INTO job_template_items (template_id, product_id, description) VALUES
        (1, 1, 'Screen'), (1, NULL, 'Labour');
      UPDATE counters SET value = 9000 WHERE name = 'ticket_number';
    )sql");
  }
  // Both runs go through the command while signed in as the fixture's user.
  void seed() { ok("seed_sample_data"); }
  // Row counts of the generated tables, as "table count" lines.
  std::string counts() {
    std::string out;
    for (const char* t :
         {"employees", "suppliers", "products", "stock_ledger", "customers", "assets", "tickets",
          "sales", "sale_items", "documents", "document_items", "appointments", "service_reminders",
          "ticket_events", "messages", "job_template_items"})
      out += std::string(t) + " " + std::to_string(count(t)) + "\n";
    return out;
  }
};

// Besides the generated rows, messages 1 and job_template_items 1 are the kept fixture rows;
// ticket_events is empty.
constexpr const char* kCounts =
    "employees 5\nsuppliers 6\nproducts 31\nstock_ledger 24\ncustomers 26\nassets 39\n"
    "tickets 28\nsales 72\nsale_items 144\ndocuments 22\ndocument_items 55\nappointments 14\n"
    "service_reminders 10\nticket_events 0\nmessages 1\njob_template_items 1\n";

TEST(SampleData, ReplacesTheBusinessRecordsTheSameWayTwice) {
  SampleShop shop;
  shop.seed();
  EXPECT_EQ(shop.counts(), kCounts);
  // A second run gives the same counts, so the data is replaced rather than added to.
  shop.seed();
  EXPECT_EQ(shop.counts(), kCounts);  // the sample staff are not added twice

  // Tickets are numbered from 1001 although the ticket counter stays at 9000.
  EXPECT_EQ(shop.value("SELECT MIN(number) || '-' || MAX(number) FROM tickets"), "1001-1028");
  EXPECT_EQ(shop.value("SELECT MIN(number) || '-' || MAX(number) FROM sales"), "5001-5072");
  // The sale counter ends at the last generated sale number, 5072, and the ticket counter keeps
  // the fixture's 9000.
  EXPECT_EQ(shop.value("SELECT group_concat(name || '=' || value, ' ') FROM "
                       "(SELECT * FROM counters ORDER BY name)"),
            "invoice_number=1000 po_number=1000 quote_number=1000 sale_number=5072 "
            "ticket_number=9000");
  EXPECT_EQ(shop.value("SELECT value FROM settings WHERE key = 'shop.name'"), "Fix-It Co");
  EXPECT_EQ(shop.value("SELECT value FROM settings WHERE key = 'sample.seeded'"), "1");
  // Foreign keys are on once the run has finished.
  EXPECT_EQ(shop.value("PRAGMA foreign_keys"), "1");
  // The only violations allowed are in messages, whose kept row still names the replaced customer
  // and ticket.
  EXPECT_EQ(shop.value("SELECT COUNT(*) FROM pragma_foreign_key_check WHERE \"table\" NOT IN "
                       "('messages')"),
            "0");
  // The kept message still names the old customer and ticket; the template keeps the line
  // without a product.
  EXPECT_EQ(shop.value("SELECT customer_id || ' ' || ticket_id FROM messages"), "1 1");
  EXPECT_EQ(shop.value("SELECT description FROM job_template_items"), "Labour");
}

// Each case is a query with its expected text, so a failure prints the rule it broke.
TEST(SampleData, TheGeneratedSetHasItsShape) {
  SampleShop shop;
  shop.seed();
  struct Case {
    const char* what;
    const char* query;
    const char* expected;
  } cases[] = {
      {"four tickets per status, only the completed closed",
       "SELECT group_concat(status_key || ' ' || n || ' ' || closed, ', ') FROM (SELECT "
       "status_key, COUNT(*) n, COUNT(closed_at) closed FROM tickets GROUP BY status_key "
       "ORDER BY status_key)",
       "awaiting_approval 4 0, awaiting_parts 4 0, completed 4 4, diagnosing 4 0, in_progress 4 0, "
       "intake 4 0, ready 4 0"},
      {"the last completed ticket closes today at 15:30",
       "SELECT MAX(closed_at) = date('now', 'localtime') || ' 15:30:00' FROM tickets", "1"},
      {"walk-in sales", "SELECT COUNT(*) FROM sales WHERE customer_id IS NULL", "24"},
      {"the four latest sales are UTC minutes before the run",
       "SELECT COUNT(*) FROM sales WHERE number <= 5004 AND "
       "created_at BETWEEN datetime('now', '-61 minutes') AND datetime('now')",
       "4"},
      {"8.5 % tax, unrounded, on every sale and document",
       "SELECT COUNT(*) FROM (SELECT subtotal, tax, total FROM sales UNION ALL "
       "SELECT subtotal, tax, total FROM documents) WHERE tax != subtotal * 0.085 OR "
       "total != subtotal + subtotal * 0.085",
       "0"},
      {"invoices by status with what they paid",
       "SELECT group_concat(status || ' ' || n, ', ') FROM (SELECT status, COUNT(*) n FROM "
       "documents WHERE kind = 'invoice' AND amount_paid = CASE status WHEN 'paid' THEN total "
       "WHEN 'partial' THEN total * 0.5 ELSE 0 END GROUP BY status ORDER BY status)",
       "paid 6, partial 2, sent 4"},
      {"appointments by status",
       "SELECT group_concat(status || ' ' || n, ', ') FROM (SELECT status, COUNT(*) n FROM "
       "appointments GROUP BY status ORDER BY status)",
       "booked 8, completed 4, confirmed 2"},
      {"today's two appointments",
       "SELECT group_concat(substr(start_at, 12), ' ') FROM appointments WHERE "
       "status = 'confirmed'",
       "11:00:00 11:30:00"},
      {"opening balances of the goods only",
       "SELECT SUM(l.delta) = (SELECT SUM(stock_qty) FROM products WHERE kind != 'service') "
       "AND COUNT(*) = 24 FROM stock_ledger l",
       "1"},
      {"a telling catalogue row",
       "SELECT sku || ' ' || kind || ' ' || cost || ' ' || price || ' ' || stock_qty || ' ' || "
       "reorder_level || ' ' || track_stock || ' ' || (supplier_id IS NULL) FROM products "
       "WHERE name = 'Diagnostic fee'",
       "SVC-DIAG service 0.0 39.0 0.0 0.0 0 1"},
      {"device fields", "SELECT fields FROM assets ORDER BY id LIMIT 1 OFFSET 1",
       "{\"serial\":\"SN010013\",\"brand\":\"Dell\"}"},
      {"contact details only at reserved domains and fictional numbers",
       "SELECT COUNT(*) FROM (SELECT email, phone FROM customers UNION ALL "
       "SELECT email, phone FROM suppliers) WHERE email NOT LIKE '%@example.com' AND "
       "email NOT LIKE '%@example.net' OR phone NOT LIKE '%555-01__'",
       "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shop.value(c.query), c.expected);
  }
  // The three goods at or below their reorder level are the report's low-stock figure.
  json report = shop.ok("business_report", {{"from", "2000-01-01"}, {"to", "2100-01-01"}});
  EXPECT_EQ(report["inventory"]["low_stock"], 3);
  EXPECT_EQ(report["sales"]["count"], 72);
  // 24 open repairs are the 28 tickets minus the 4 completed ones.
  EXPECT_EQ(report["repairs"]["open_now"], 24);
}

// The item type each sample device gets depends on which types exist before the run.
TEST(SampleData, DeviceItemTypes) {
  struct Case {
    const char* what;
    const char* types;  // item types present before the run
    const char* expected;
  } cases[] = {
      {"computer preset added to an empty table", "",
       "iPhone 13 phone, Dell XPS 13 laptop, iPad Air phone, Lenovo Tab P11 phone, "
       "ThinkPad T14 laptop"},
      {"another trade: the lowest sort order for every device",
       "INSERT INTO asset_types (key, label, sort_order) VALUES ('bike', 'Bicycle', 5), "
       "('car', 'Car', 1);",
       "iPhone 13 car, Dell XPS 13 car, iPad Air car, Lenovo Tab P11 car, ThinkPad T14 car"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A bare app holds only the owner and the case's types, without the RepairShop fixture.
    TestApp app;
    app.sql(std::string("INSERT INTO employees (id, name, role) VALUES (1, 'Olive', 'owner');") +
            c.types);
    app.sign_in_as(1, "owner");
    app.ok("seed_sample_data");
    // The query runs straight on the connection; r holds either the text or an error.
    auto r = app.db().with([](corvane::Conn& conn) {
      // Grouping by name folds several assets with one name into a single entry, ordered by the
      // first asset's id.
      return conn.query_one(
          "SELECT group_concat(name || ' ' || key, ', ') FROM (SELECT a.name, t.key FROM assets a "
          "JOIN asset_types t ON t.id = a.asset_type_id WHERE a.name IN ('iPhone 13', "
          "'Dell XPS 13', 'iPad Air', 'Lenovo Tab P11', 'ThinkPad T14') GROUP BY a.name "
          "ORDER BY MIN(a.id))",
          [](const corvane::Row& row) { return row.text(0); });
    });
    // The ASSERT ends the case before a failed result is dereferenced and prints its error.
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(*r, c.expected);
  }
}

// Three inactive employees share names with sample staff, and the UPDATE then makes every employee
// inactive.
TEST(SampleData, StaffAlreadyThereOrNobodyActive) {
  SampleShop shop;
  // A live employee already named like sample staff is not added again; with every employee
  // inactive the generated records simply have no employee.
  shop.sql(R"sql(
    INSERT INTO employees (id, name, role, active) VALUES (7, 'Sam Rivera', 'manager', 0),
                                                          (8, 'Priya Patel', 'technician', 0),
                                                          (9, 'Jordan Lee', 'cashier', 0);
    UPDATE employees SET active = 0;
  )sql");
  shop.seed();
  // The run leaves five employees, the same as a normal run.
  EXPECT_EQ(shop.count("employees"), 5);
  // All 28 generated tickets are left without an assigned employee or creator.
  EXPECT_EQ(shop.value("SELECT COUNT(*) FROM tickets WHERE assigned_employee_id IS NULL AND "
                       "created_by IS NULL"),
            "28");
  EXPECT_EQ(shop.value("SELECT COUNT(*) FROM sales WHERE employee_id IS NULL"), "72");
}

TEST(SampleData, AFailureLeavesTheOldData) {
  SampleShop shop;
  // The trigger makes every insert into service_reminders abort, so the run fails there.
  shop.sql(
      "CREATE TRIGGER full_disk BEFORE INSERT ON service_reminders "
      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  std::string before = shop.counts();
  EXPECT_EQ(shop.err("seed_sample_data"), "database error: database or disk is full");
  // Every table keeps its earlier count, so whatever the run wrote before failing was undone.
  EXPECT_EQ(shop.counts(), before);
  EXPECT_EQ(shop.value("SELECT name FROM customers WHERE id = 1"), "Jane Smith");
  EXPECT_EQ(shop.value("SELECT value FROM counters WHERE name = 'sale_number'"), "1000");
  // Neither setting is written when the run fails.
  EXPECT_EQ(shop.value("SELECT COUNT(*) FROM settings WHERE key IN ('shop.name', "
                       "'sample.seeded')"),
            "0");
  EXPECT_EQ(shop.value("PRAGMA foreign_keys"), "1");
}

TEST(SampleData, OwnersOnly) {
  SampleShop shop;
  // The seed is refused both signed out and signed in as a manager.
  for (const RepairShop::AccessCase& c : {
           RepairShop::AccessCase{nullptr,
                                  {},
                                  "seed_sample_data",
                                  json::object(),
                                  "This action requires an Owner sign-in."},
           RepairShop::AccessCase{"manager",
                                  {},
                                  "seed_sample_data",
                                  json::object(),
                                  "This action requires an Owner sign-in."},
       })
    shop.expect_access(c);
  // The fixture's two customers are still there, so nothing was replaced.
  EXPECT_EQ(shop.count("customers"), 2);
}

}  // namespace
