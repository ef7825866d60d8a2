// CSV import: duplicates within the file and against the database, cleaning, the messages and
// their cap, the summary and its audit entry, and all-or-nothing on a database error.
#include "repair_shop.hpp"

using corvane::json;
using corvane::test::RepairShop;

namespace {

// Adds to what RepairShop already holds: customers 3 to 5, with Gone Girl soft-deleted and phones
// stored with dots and a slash; products 1 to 3, with Archived archived and Gadget holding barcode
// B-77; and one live and one deleted supplier. Together with the two customers RepairShop already
// has, the customers table holds 5 rows.
struct ImportShop : RepairShop {
  ImportShop() {
    sql(R"sql(
      INSERT INTO customers (id, name, phone) VALUES (3, 'Carl Diaz', '555.12.34'),
                                                     (4, 'Dana Roe', '555/1234'),
                                                     (5, 'Gone Girl', NULL);
      UPDATE customers SET deleted_at = datetime('now') WHERE id = 5;
      INSERT INTO products (id, name, sku, barcode, deleted_at) VALUES
        (1, 'Widget', 'W-1', NULL, NULL),
        (2, 'Gadget', 'G-1', 'B-77', NULL),
        (3, 'Archived', 'A-1', NULL, datetime('now'));
      INSERT INTO suppliers (name, deleted_at) VALUES ('Acme Parts', NULL),
                                                      ('Old Supplier', datetime('now'));
    )sql");
  }
  // Each importer takes its rows under the single argument "rows" and replies with the imported
  // count, the skipped count and the messages.
  json import(const char* cmd, const json& rows) { return ok(cmd, {{"rows", rows}}); }
  // The last audit entry as "action entity entity_id detail".
  std::string last_audit() {
    // The imports write no entity id, so COALESCE shows "-" in its place.
    return value(
        "SELECT action || ' ' || entity || ' ' || COALESCE(entity_id, '-') || ' ' || detail "
        "FROM audit_log ORDER BY id DESC LIMIT 1");
  }
};

// Rows are numbered from 1 in the messages. Of the 9 rows, 4 are imported: Carl with phone 555
// 9999, Dana, Eve and Gone Girl. The other 5 are skipped: the first Carl, Bob, the blank row 4,
// Jane and the second Eve. Only the blank row produces a message; duplicates are skipped silently.
TEST(ImportCustomers, DuplicatesCleaningAndTheSummary) {
  ImportShop shop;
  json rows = json::parse(R"([
    {"name": "  carl DIAZ ", "phone": "(555) 12-34"},
    {"name": "Carl Diaz", "phone": "555 9999"},
    {"name": "BOB JONES"},
    {"name": "   "},
    {"name": "Jane Smith", "phone": "000", "email": " JANE@EXAMPLE.COM "},
    {"name": "Dana Roe", "phone": "5551234"},
    {"name": " Eve New ", "phone": " ", "email": "", "address": " 1 Road ", "notes": null},
    {"name": "eve new"},
    {"name": "Gone Girl"}
  ])");
  // Carl with other punctuation, Bob by name alone, Jane by e-mail and the second Eve are
  // duplicates; Carl with another phone, Dana (whose stored phone holds a slash), Eve and the
  // deleted customer's name are new.
  EXPECT_EQ(shop.import("import_customers", rows), json::parse(R"({"imported": 4, "skipped": 5,
    "errors": ["Row 4: missing a name — skipped."]})"));
  // The new customers get ids 6 to 9 in file order, so Eve is id 8. Her name and address are
  // trimmed, and her blank phone and e-mail are stored as NULL.
  EXPECT_EQ(shop.value("SELECT name || '|' || COALESCE(phone, 'NULL') || '|' || "
                       "COALESCE(email, 'NULL') || '|' || address FROM customers WHERE id = 8"),
            "Eve New|NULL|NULL|1 Road");
  // The 5 seeded customers plus the 4 imported ones.
  EXPECT_EQ(shop.count("customers"), 9);
  // The summary goes into the audit detail as "N imported, M skipped".
  EXPECT_EQ(shop.last_audit(), "import_customers customers - 4 imported, 5 skipped");

  // The same file again adds nothing and says the same.
  EXPECT_EQ(shop.import("import_customers", rows), json::parse(R"({"imported": 0, "skipped": 9,
    "errors": ["Row 4: missing a name — skipped."]})"));
  // The second run finds every row already stored, so it adds nothing. Row 4 is still reported,
  // because it is blank, not a duplicate.
  EXPECT_EQ(shop.count("customers"), 9);
}

// An empty file still gets a summary and an audit entry.
TEST(ImportCustomers, EmptyFilesAndTheFiftyMessageCap) {
  ImportShop shop;
  EXPECT_EQ(shop.import("import_customers", json::array()),
            json::parse(R"({"imported": 0, "skipped": 0, "errors": []})"));
  EXPECT_EQ(shop.last_audit(), "import_customers customers - 0 imported, 0 skipped");

  json blank = json::array();
  for (int i = 0; i < 60; ++i) blank.push_back({{"name", ""}});
  // Every one of the 60 blank rows counts as skipped, but only the first 50 messages are kept.
  // Message 50 is therefore Row 50.
  json got = shop.import("import_customers", blank);
  EXPECT_EQ(got["skipped"], 60);
  ASSERT_EQ(got["errors"].size(), 50u);
  EXPECT_EQ(got["errors"][49], "Row 50: missing a name — skipped.");
}

// A row that does not parse, such as a missing or null name, a number where text belongs, text
// where a number belongs, or an object in place of an array, refuses the whole call. This happens
// even when an earlier row is fine, and nothing is written.
TEST(Import, RefusalsWriteNothing) {
  ImportShop shop;
  int64_t audits = shop.count("audit_log");
  struct Case {
    const char* cmd;
    json rows;
    std::string error;
  } cases[] = {
      {"import_customers", json::parse(R"([{"name": "Ok"}, {"phone": "1"}])"),
       "invalid args `rows` for command `import_customers`: missing field `name`"},
      {"import_customers", json::parse(R"([{"name": null}])"),
       "invalid args `rows` for command `import_customers`: invalid type: null, expected a "
       "string"},
      {"import_suppliers", json::parse(R"([{"name": "Ok", "phone": 5551234}])"),
       "invalid args `rows` for command `import_suppliers`: invalid type: integer `5551234`, "
       "expected a string"},
      {"import_products", json::parse(R"([{"name": "Ok", "price": "9.99"}])"),
       "invalid args `rows` for command `import_products`: invalid type: string \"9.99\", "
       "expected f64"},
      {"import_assets", json::parse(R"({"name": "Ok"})"),
       "invalid args `rows` for command `import_assets`: invalid type: map, expected a "
       "sequence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // The error names the argument, the command and the first type problem found.
    EXPECT_EQ(shop.err(c.cmd, {{"rows", c.rows}}), c.error);
  }
  for (const char* cmd :
       {"import_customers", "import_products", "import_suppliers", "import_assets"}) {
    SCOPED_TRACE(cmd);
    // A manager is refused. With nobody signed in, even an empty file is refused, so the import
    // commands are owner-only.
    shop.sign_in_as(2, "manager");
    EXPECT_EQ(shop.err(cmd, {{"rows", json::parse(R"([{"name": "Ok"}])")}}),
              "This action requires an Owner sign-in.");
    shop.state.session.clear();
    EXPECT_EQ(shop.err(cmd, {{"rows", json::array()}}), "This action requires an Owner sign-in.");
    // The owner is signed back in, so the next command starts from the same session.
    shop.sign_in_as(1, "owner");
  }
  // The 5 seeded customers only, and the audit log is unchanged: refusals write nothing.
  EXPECT_EQ(shop.count("customers"), 5);
  EXPECT_EQ(shop.count("audit_log"), audits);
}

// The trigger makes row 40 fail the way a full disk would, after rows 1 to 39 have been inserted.
TEST(Import, ADatabaseErrorMidFileLeavesNothing) {
  ImportShop shop;
  shop.sql(
      "CREATE TRIGGER full_disk BEFORE INSERT ON customers WHEN NEW.name = 'Row 40' "
      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  json rows = json::array();
  for (int i = 1; i <= 100; ++i) rows.push_back({{"name", "Row " + std::to_string(i)}});
  int64_t audits = shop.count("audit_log");
  EXPECT_EQ(shop.err("import_customers", {{"rows", rows}}),
            "database error: database or disk is full");
  // Rows 1 to 39 are rolled back and no audit entry is written, so the file is all-or-nothing.
  EXPECT_EQ(shop.count("customers"), 5);
  EXPECT_EQ(shop.count("audit_log"), audits);
  // The connection is out of the transaction: the next import works.
  shop.sql("DROP TRIGGER full_disk");
  // All 100 rows go in on the retry. If the failed import had left its transaction open, this call
  // would not succeed.
  EXPECT_EQ(shop.import("import_customers", rows)["imported"], 100);
}

// 5 of the 11 rows are imported: Setup, Bracket, Zero, Plain and the second Archived. Row 1, whose
// SKU is exactly Widget's, and row 8, whose name is Widget in another case, are skipped without a
// message. Row 2's differently cased SKU and row 3's barcode "g-1", which matches Gadget's SKU,
// are reported as conflicts. So SKU and barcode are compared across both fields and ignoring case.
// Row 11 goes in because the existing Archived product is archived.
TEST(ImportProducts, CodesKindsNumbersAndOpeningStock) {
  ImportShop shop;
  json rows = json::parse(R"([
    {"name": "Anything", "sku": "W-1"},
    {"name": "Other", "sku": "w-1"},
    {"name": "No sku", "barcode": "g-1"},
    {"name": "Setup", "kind": " Service ", "stock_qty": 5, "reorder_level": 2},
    {"name": "Bracket", "kind": "part", "stock_qty": -3, "cost": -1, "price": -2},
    {"name": "Zero", "stock_qty": 0, "reorder_level": 5, "cost": 1.25, "price": 4},
    {"name": "Plain", "kind": "Parts", "sku": " ", "description": " thing "},
    {"name": "widget"},
    {"name": " "},
    {"name": "New", "sku": " N-1 ", "barcode": "B-77"},
    {"name": "Archived"}
  ])");
  // Row 10's own SKU N-1 is free, but its barcode B-77 is Gadget's, so the whole row is skipped.
  EXPECT_EQ(shop.import("import_products", rows), json::parse(R"({"imported": 5, "skipped": 6,
    "errors": [
      "Row 2: SKU/barcode already used by \"Widget\" — skipped.",
      "Row 3: SKU/barcode already used by \"Gadget\" — skipped.",
      "Row 9: missing a name — skipped.",
      "Row 10: SKU/barcode already used by \"Gadget\" — skipped."]})"));

  // Kind is trimmed and lowercased, and anything other than service or part becomes product. Stock
  // is tracked only for non-service rows that give a stock_qty. Negative stock is kept, while
  // negative cost and price become 0. Numbers are stored as reals, so they print as 5.0, and blank
  // text becomes NULL.
  struct Case {
    const char* name;
    std::string stored;  // kind track stock reorder cost price sku description
  } cases[] = {
      {"Setup", "service 0 5.0 2.0 0.0 0.0 NULL NULL"},
      {"Bracket", "part 1 -3.0 0.0 0.0 0.0 NULL NULL"},
      {"Zero", "product 1 0.0 5.0 1.25 4.0 NULL NULL"},
      {"Plain", "product 0 0.0 0.0 0.0 0.0 NULL thing"},
      {"Archived", "product 0 0.0 0.0 0.0 0.0 NULL NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The trailing " 1" checks that every imported product is taxable.
    EXPECT_EQ(shop.value("SELECT kind || ' ' || track_stock || ' ' || stock_qty || ' ' || "
                         "reorder_level || ' ' || cost || ' ' || price || ' ' || "
                         "COALESCE(sku, 'NULL') || ' ' || COALESCE(description, 'NULL') || "
                         "' ' || taxable FROM products WHERE name = '" +
                         std::string(c.name) + "' AND deleted_at IS NULL"),
              c.stored + " 1");
  }
  // Only the tracked item with stock other than 0 has an opening balance.
  EXPECT_EQ(shop.value("SELECT group_concat(p.name || ' ' || l.delta || ' ' || l.reason || ' ' || "
                       "l.note || ' ' || COALESCE(l.employee_id, '-') || ' ' || "
                       "COALESCE(l.ref_type, '-')) FROM stock_ledger l "
                       "JOIN products p ON p.id = l.product_id"),
            "Bracket -3.0 adjust Imported opening balance - -");
  // Setup is a service and untracked, and Zero starts at 0, so neither gets a ledger row. The
  // opening balance has no employee and no ref_type.
  EXPECT_EQ(shop.last_audit(), "import_products products - 5 imported, 6 skipped");
}

// ACME PARTS matches the live supplier ignoring case. The deleted Old Supplier does not block "
// Old Supplier ". The later "old supplier" row is then a duplicate of the row this same file just
// imported.
TEST(ImportSuppliers, DuplicatesIgnoreCaseAndDeletedOnesDoNotCount) {
  ImportShop shop;
  json rows = json::parse(R"([
    {"name": "ACME PARTS", "phone": "1"},
    {"name": " Old Supplier ", "phone": " 555 ", "email": " ", "notes": "n"},
    {"name": "old supplier"},
    {"name": ""}
  ])");
  EXPECT_EQ(shop.import("import_suppliers", rows), json::parse(R"({"imported": 1, "skipped": 3,
    "errors": ["Row 4: missing a name — skipped."]})"));
  // The imported supplier has its name and phone trimmed and its blank e-mail stored as NULL.
  EXPECT_EQ(shop.value("SELECT name || '|' || phone || '|' || COALESCE(email, 'NULL') || '|' || "
                       "notes FROM suppliers WHERE deleted_at IS NULL AND id = 3"),
            "Old Supplier|555|NULL|n");
  EXPECT_EQ(shop.last_audit(), "import_suppliers suppliers - 1 imported, 3 skipped");
}

// Owners are matched by e-mail ignoring case, by name, or by phone. Row 1's unknown e-mail still
// finds customer 1 through the phone, while row 2 with a name and a differently punctuated phone
// finds nobody. An asset counts as a duplicate for the same owner, the same name ignoring case and
// the same serial: row 3, with no serial, is skipped silently, and row 4, with serial S1, is
// imported. Rows 7 to 9 are reported, the deleted customer counting as no match.
TEST(ImportAssets, OwnersTypesDuplicatesAndFields) {
  ImportShop shop;
  // Bob's old laptop has a fields text that is not JSON: it counts as having no serial.
  json rows = json::parse(R"([
    {"customer_email": "nobody@example.com", "customer_phone": "555-0101", "name": "Tablet"},
    {"customer_phone": "(555) 0101", "customer_name": " Nobody ", "name": "X"},
    {"customer_email": "JANE@example.com", "name": "iphone 12"},
    {"customer_email": "jane@example.com", "name": "iPhone 12", "serial": " S1 ",
     "model": "A2403", "imei": "35", "notes": "n", "brand": "Apple", "asset_type": "x"},
    {"customer_name": "bob jones", "name": "old LAPTOP"},
    {"customer_name": "Bob Jones", "name": "Radio", "brand": "  Sony ", "model": " ",
     "asset_type": "PHONE"},
    {"name": " "},
    {"name": "Y"},
    {"customer_name": "Gone Girl", "name": "Z"}
  ])");
  EXPECT_EQ(shop.import("import_assets", rows), json::parse(R"({"imported": 3, "skipped": 6,
    "errors": [
      "Row 2: no matching customer for \"Nobody\" — skipped.",
      "Row 7: missing a device name — skipped.",
      "Row 8: no matching customer for \"\" — skipped.",
      "Row 9: no matching customer for \"Gone Girl\" — skipped."]})"));
  // Assets 1 and 2 already exist. Extra columns go into the fields object with keys in sorted
  // order, trimmed and without blanks. An unknown asset_type is stored as NULL, while PHONE
  // matches type 1 ignoring case.
  EXPECT_EQ(shop.value("SELECT group_concat(customer_id || ' ' || COALESCE(asset_type_id, '-') "
                       "|| ' ' || name || ' ' || fields, '; ') FROM assets WHERE id > 2"),
            "1 - Tablet {}; "
            "1 - iPhone 12 {\"brand\":\"Apple\",\"imei\":\"35\",\"model\":\"A2403\","
            "\"notes\":\"n\",\"serial\":\"S1\"}; "
            "2 1 Radio {\"brand\":\"Sony\"}");
  EXPECT_EQ(shop.last_audit(), "import_assets assets - 3 imported, 6 skipped");
}

}  // namespace
