/*
 * Checks what the schema migrations build and carry forward. It covers the exact list of tables
 * with their columns in order, the count of idx_ indexes, an old database stepped up from version
 * 11 with its rows kept and back-filled, the foreign-key cascades and refusals, and the numbering
 * counters. Db::open_with_key brings a new or older file to the latest version, and the upgrade
 * test relies on this. keyed_conn instead opens a bare connection, so db::migrate_to can stop at
 * chosen versions. `one` and `columns` are small readers that record a failure and still return
 * something the comparisons can show.
 */
#include <map>

#include "db.hpp"
#include "test_support.hpp"

using namespace corvane;
using corvane::test::kTestKey;
using corvane::test::TempDir;

namespace {

Conn keyed_conn(const std::filesystem::path& p) {
  auto c = Conn::open(p);
  EXPECT_TRUE(c);
  EXPECT_TRUE(c->batch("PRAGMA key = " + db::raw_key_literal(kTestKey) + "; PRAGMA foreign_keys = ON;"));
  return std::move(*c);
}

// Reads the first column of a single-row query as an integer. On failure the expectation reports
// the SQL and the error, and -1 comes back so the calling comparison also fails visibly.
int64_t one(Conn& c, const std::string& sql) {
  auto r = c.query_one(sql, [](const Row& row) { return row.i64(0); });
  EXPECT_TRUE(r) << sql << ": " << (r ? "" : r.error().text());
  return r ? *r : -1;
}

// Joins a table's column names in declaration (cid) order with single spaces. For settings this
// gives "key value updated_at", the same shape as the expected strings.
std::string columns(Conn& c, const std::string& table) {
  auto cols = c.query("SELECT name FROM pragma_table_info(?1) ORDER BY cid",
                      [](const Row& r) { return r.text(0); }, table);
  std::string s;
  for (const auto& n : *cols) s += (s.empty() ? "" : " ") + n;
  return s;
}

TEST(Migrations, FinalSchemaHasEveryTableWithItsColumnsInOrder) {
  TempDir t;
  auto db = Db::open_with_key(t.path() / "corvane.db", kTestKey);
  ASSERT_TRUE(db);
  const std::map<std::string, std::string> expected = {
      {"schema_migrations", "version applied_at"},
      {"settings", "key value updated_at"},
      {"employees", "id name role pin_hash active created_at updated_at deleted_at permissions "
                    "avatar failed_attempts locked"},
      {"audit_log", "id employee_id action entity entity_id detail created_at actor_name"},
      {"counters", "name value"},
      {"login_events", "id employee_id employee_name role outcome at"},
      {"customers", "id name phone email address notes created_at updated_at deleted_at"},
      {"asset_types", "id key label sort_order active"},
      {"custom_field_defs", "id asset_type_id key label field_type options required sort_order"},
      {"assets", "id customer_id asset_type_id name fields created_at updated_at deleted_at"},
      {"ticket_statuses", "id key label sort_order is_initial is_ready is_terminal color"},
      {"tickets", "id number customer_id asset_id status_key priority reported_fault diagnosis "
                  "assigned_employee_id promised_at created_by created_at updated_at closed_at "
                  "deleted_at"},
      {"ticket_events", "id ticket_id employee_id kind from_status to_status note created_at"},
      {"attachments", "id entity_type entity_id data caption created_at deleted_at"},
      {"signatures", "id ticket_id kind signer_name terms image signed_at"},
      {"suppliers", "id name phone email notes created_at updated_at deleted_at"},
      {"products", "id sku barcode name description kind cost price taxable track_stock "
                   "stock_qty reorder_level supplier_id active created_at updated_at deleted_at "
                   "category"},
      {"stock_ledger", "id product_id delta reason ref_type ref_id note employee_id created_at"},
      {"purchase_orders", "id number supplier_id employee_id status total note expected_at "
                          "created_at updated_at received_at deleted_at"},
      {"purchase_order_items", "id po_id product_id description qty unit_cost qty_received "
                               "sort_order"},
      {"sales", "id number customer_id ticket_id employee_id status subtotal discount tax total "
                "note created_at deleted_at"},
      {"sale_items", "id sale_id product_id description kind qty unit_price taxable line_total "
                     "unit_cost"},
      {"payments", "id sale_id method amount created_at"},
      {"documents", "id kind number customer_id ticket_id employee_id status subtotal discount "
                    "tax total amount_paid note valid_until due_at converted_to_id created_at "
                    "updated_at deleted_at"},
      {"document_items", "id document_id product_id description kind qty unit_price taxable "
                         "line_total"},
      {"document_payments", "id document_id method amount created_at"},
      {"job_templates", "id name note active created_at updated_at deleted_at"},
      {"job_template_items", "id template_id product_id description kind qty unit_price taxable "
                             "sort_order"},
      {"card_payments", "id session_id amount currency description reference status url "
                        "created_at paid_at reconciled_at"},
      {"appointments", "id customer_id ticket_id employee_id title notes start_at end_at status "
                       "reminder_at reminder_sent created_at updated_at deleted_at"},
      {"service_reminders", "id customer_id asset_id title note due_at status created_at "
                            "updated_at deleted_at recurrence_months"},
      {"messages", "id customer_id ticket_id channel recipient subject body status error "
                   "attempts created_at sent_at"},
  };
  (*db)->with([&](Conn& c) {
    // SQLite's own sqlite_ tables are left out, so only the tables the migrations create are
    // counted.
    auto tables = c.query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "ORDER BY name",
        [](const Row& r) { return r.text(0); });
    ASSERT_TRUE(tables);
    // The count catches an extra table that the map lacks. The loop below catches a missing table
    // or a changed column order, because an absent table yields an empty column string.
    EXPECT_EQ(tables->size(), expected.size());
    for (const auto& [table, cols] : expected) {
      SCOPED_TRACE(table);
      EXPECT_EQ(columns(c, table), cols);
    }
    // Only indexes named idx_ are counted, so the automatic indexes SQLite makes for keys and
    // UNIQUE constraints don't move the total of 30.
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'"), 30);
  });
}

TEST(Migrations, OlderDatabaseIsBroughtForwardOneVersionAtATime) {
  TempDir t;
  auto path = t.path() / "corvane.db";
  {
    Conn c = keyed_conn(path);
    // migrate_to stops at the given version, so the rows below are written in the shape that
    // version 11 had.
    ASSERT_TRUE(db::migrate_to(c, 11));
    // Rows that later migrations must carry along or back-fill.
    ASSERT_TRUE(c.batch(
        "INSERT INTO products (id, name, cost) VALUES (1, 'Screen', 12.5), (2, 'Gone', 3);"
        "INSERT INTO sales (id, number) VALUES (1, 1001);"
        "INSERT INTO sale_items (sale_id, product_id, description) VALUES (1, 1, 'with product'),"
        " (1, NULL, 'no product');"));
    ASSERT_TRUE(db::migrate_to(c, 12));  // two of its indexes exist already
    // Each version is recorded as it is applied, and the highest is now 12 rather than the latest.
    EXPECT_EQ(one(c, "SELECT MAX(version) FROM schema_migrations"), 12);
    ASSERT_TRUE(db::migrate_to(c, 13));
    // This failed message is written before the later steps, to check that its row and status
    // survive them.
    ASSERT_TRUE(c.batch(
        "INSERT INTO messages (id, channel, recipient, body, status) VALUES (7, 'sms', '1', 'b', 'failed');"));
    ASSERT_TRUE(db::migrate_to(c, 19));
    // A sale line whose product row is gone keeps NULL after the back-fill.
    ASSERT_TRUE(c.batch(
        "INSERT INTO sale_items (sale_id, product_id, description) VALUES (1, 2, 'product gone');"
        "PRAGMA foreign_keys = OFF; DELETE FROM products WHERE id = 2; PRAGMA foreign_keys = ON;"));
  }
  // Opening through Db applies every remaining version to the file that was left at 19.
  auto db = Db::open_with_key(path, kTestKey);
  ASSERT_TRUE(db) << db.error().text();
  (*db)->with([&](Conn& c) {
    // There is one schema_migrations row per version, 21 in all.
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM schema_migrations"), 21);
    // The back-fill copied product 1's cost, 12.5, into the single line that refers to it.
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM sale_items WHERE unit_cost = 12.5"), 1);
    // Two lines stay NULL: the one with no product, and the one whose product row was deleted
    // before the back-fill ran.
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM sale_items WHERE unit_cost IS NULL"), 2);
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM messages WHERE id = 7 AND status = 'failed'"), 1);
    // The final schema checks `status`: 'sending' is accepted and 'pending' is refused.
    EXPECT_TRUE(c.exec("INSERT INTO messages (channel, recipient, body, status) VALUES ('sms', '1', 'b', 'sending')"));
    auto bad = c.exec("INSERT INTO messages (channel, recipient, body, status) VALUES ('sms', '1', 'b', 'pending')");
    ASSERT_FALSE(bad);
    // rfind starting at position 0 only matches at the start, so this is a prefix check on the
    // error text.
    EXPECT_EQ(bad.error().text().rfind("database error: CHECK constraint failed", 0), 0u);
  });
}

TEST(Migrations, ForeignKeyActions) {
  TempDir t;
  auto db = Db::open_with_key(t.path() / "corvane.db", kTestKey);
  ASSERT_TRUE(db);
  (*db)->with([&](Conn& c) {
    ASSERT_TRUE(c.batch(
        "INSERT INTO asset_types (id, key, label) VALUES (1, 'phone', 'Phone');"
        "INSERT INTO custom_field_defs (asset_type_id, key, label) VALUES (1, 'imei', 'IMEI');"
        "INSERT INTO customers (id, name) VALUES (1, 'Ann');"
        "INSERT INTO tickets (id, number, customer_id, status_key) VALUES (1, 1001, 1, 'intake');"
        "INSERT INTO ticket_events (ticket_id, kind) VALUES (1, 'created');"
        "INSERT INTO signatures (ticket_id, kind, signer_name, image) VALUES (1, 'intake', 'Ann', 'data:image/png;base64,');"));
    // Deleting an asset type cascades to its custom field definitions.
    ASSERT_TRUE(c.exec("DELETE FROM asset_types WHERE id = 1"));
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM custom_field_defs"), 0);
    EXPECT_FALSE(c.exec("DELETE FROM tickets WHERE id = 1"));  // a signature still refers to it
    // The customer still has a ticket, so deleting the customer is refused as well.
    EXPECT_FALSE(c.exec("DELETE FROM customers WHERE id = 1"));
    ASSERT_TRUE(c.exec("DELETE FROM signatures"));
    // With the signature gone the ticket can be deleted, and its events go with it by cascade.
    ASSERT_TRUE(c.exec("DELETE FROM tickets WHERE id = 1"));
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM ticket_events"), 0);
  });
}

TEST(Counters, NextNumber) {
  TempDir t;
  auto db = Db::open_with_key(t.path() / "corvane.db", kTestKey);
  ASSERT_TRUE(db);
  (*db)->with([&](Conn& c) {
    // Wraps next_number and returns -1 on error, so a failing call shows up as a wrong number.
    // `cond`, when given, limits which table rows count.
    auto take = [&](const char* counter, const char* table, std::optional<std::string_view> cond = std::nullopt) {
      auto n = db::next_number(c, counter, table, cond);
      EXPECT_TRUE(n) << (n ? "" : n.error().text());
      return n ? *n : -1;
    };
    // A fresh database starts the ticket series at 1001.
    EXPECT_EQ(take("ticket_number", "tickets"), 1001);
    EXPECT_EQ(take("ticket_number", "tickets"), 1002);
    // Rolled back with the caller's transaction: the same number again.
    {
      // The transaction is never committed, so it rolls back when `tx` leaves the block and takes
      // the counter step with it.
      auto tx = Tx::begin(c);
      EXPECT_EQ(take("ticket_number", "tickets"), 1003);
    }
    EXPECT_EQ(take("ticket_number", "tickets"), 1003);
    // A row above the counter (import, sample data) moves the series past it.
    ASSERT_TRUE(c.batch("INSERT INTO customers (id, name) VALUES (1, 'A');"
                        "INSERT INTO tickets (number, customer_id, status_key) VALUES (5000, 1, 'intake');"));
    // The next number is one above the larger of the counter and the highest number already in the
    // table, so 5000 gives 5001.
    EXPECT_EQ(take("ticket_number", "tickets"), 5001);
    // Quotes and invoices share a table but not a series.
    ASSERT_TRUE(c.batch("INSERT INTO documents (kind, number) VALUES ('quote', 1001), ('quote', 1005);"));
    // The condition limits the scan to quotes: their highest, 1005, gives 1006, while invoices
    // have no rows and start at 1001.
    EXPECT_EQ(take("quote_number", "documents", "kind = 'quote'"), 1006);
    EXPECT_EQ(take("invoice_number", "documents", "kind = 'invoice'"), 1001);
    // A counter row that does not exist is an error, not a number.
    EXPECT_FALSE(db::next_number(c, "nothing_number", "tickets"));
  });
}

}  // namespace
