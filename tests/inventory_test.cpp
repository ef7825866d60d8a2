// Products, categories, the stock ledger and suppliers, through the command table.
#include <functional>

#include "stockroom.hpp"

namespace corvane::test {
namespace {

// The SKU and category are trimmed, and the blank barcode is stored as NULL.
TEST(Products, ReplyHasTheFieldsInOrderAndFlagsComputed) {
  Stockroom shop;
  int64_t id = shop.product("Screen", {{"sku", " SC-1 "},
                                       {"barcode", ""},
                                       {"description", "OLED"},
                                       {"stock_qty", 2},
                                       {"reorder_level", 2},
                                       {"supplier_id", 1},
                                       {"category", "  Screens "}});
  auto p = shop.ok("get_product", {{"id", id}});
  std::vector<std::string> keys;
  // The ordered json type keeps keys in reply order; the plain json type would sort them, so it
  // cannot check the field order.
  auto ordered = ojson::parse(shop.call("get_product", {{"id", id}}).body);
  for (auto& [k, _] : ordered.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "sku", "barcode", "name", "description", "kind",
                                            "cost", "price", "taxable", "track_stock", "stock_qty",
                                            "reorder_level", "supplier_id", "supplier_name",
                                            "low_stock", "archived", "category"}));
  EXPECT_EQ(p["sku"], "SC-1");
  EXPECT_TRUE(p["barcode"].is_null());
  EXPECT_EQ(p["category"], "Screens");
  EXPECT_EQ(p["supplier_name"], "Parts Direct");
  // Low stock includes equality: stock 2 with reorder level 2 is low.
  EXPECT_EQ(p["low_stock"], true);  // stock 2 at reorder level 2
  EXPECT_EQ(p["archived"], false);
}

// A product is low only when it is tracked, has a reorder level above 0 and has stock at or below
// that level. Stock -1 with level 0, for example, is not low. Exactly one case is low.
TEST(Products, LowStockNeedsTrackingAndAReorderLevel) {
  Stockroom shop;
  struct Case {
    bool track;
    double stock, reorder;
    bool low;
  } cases[] = {{true, 2, 2, true},   {true, 3, 2, false}, {true, -1, 0, false},
               {false, 0, 5, false}, {true, 0, 0, false}, {true, 1, 0.5, false}};
  int64_t live_low = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.track << " " << c.stock << "/" << c.reorder);
    int64_t id = shop.product("P", {{"track_stock", c.track},
                                    {"stock_qty", c.stock},
                                    {"reorder_level", c.reorder},
                                    {"category", "Parts"}});
    EXPECT_EQ(shop.ok("get_product", {{"id", id}})["low_stock"], c.low);
    live_low += c.low;
  }
  // An archived low product is not counted.
  int64_t gone = shop.product("Gone", {{"stock_qty", 1}, {"reorder_level", 3}});
  shop.ok("set_product_archived", {{"id", gone}, {"archived", true}});
  // Gone is low but archived, so the count, the list and the category-filtered list all still
  // match live_low.
  EXPECT_EQ(shop.ok("low_stock_count"), live_low);
  EXPECT_EQ(shop.ok("list_products", {{"lowStockOnly", true}}).size(), live_low);
  EXPECT_EQ(shop.ok("list_products", {{"lowStockOnly", true}, {"category", "Parts"}}).size(),
            live_low);
}

// The list excludes archived products unless includeArchived is set, and sorts by name. The query
// matches name, SKU or barcode as a case-insensitive LIKE pattern, without escaping or trimming.
// Category must match exactly.
TEST(Products, ListFiltersByTextCategoryAndArchive) {
  Stockroom shop;
  shop.product("Battery pack", {{"sku", "BAT-1"}, {"category", "Power"}});
  shop.product("Adapter", {{"barcode", "50123"}, {"category", "Power"}});
  shop.product("Case_blue", {{"category", "Cases"}});
  int64_t old = shop.product("Zinc cable", {{"category", "Legacy"}});
  shop.ok("set_product_archived", {{"id", old}, {"archived", true}});

  auto names = [&](json args) {
    std::vector<std::string> out;
    for (const auto& p : shop.ok("list_products", args)) out.push_back(p["name"]);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(json::object()), (V{"Adapter", "Battery pack", "Case_blue"}));
  EXPECT_EQ(names({{"query", ""}, {"includeArchived", false}}),
            (V{"Adapter", "Battery pack", "Case_blue"}));
  EXPECT_EQ(names({{"includeArchived", true}}),
            (V{"Adapter", "Battery pack", "Case_blue", "Zinc cable"}));
  EXPECT_EQ(names({{"query", "bat"}}), (V{"Battery pack"}));  // SKU and name, any case
  EXPECT_EQ(names({{"query", "012"}}), (V{"Adapter"}));       // barcode
  // "%" is a LIKE wildcard, so it matches everything.
  EXPECT_EQ(names({{"query", "%"}}), (V{"Adapter", "Battery pack", "Case_blue"}));
  // The only name containing a space matches.
  EXPECT_EQ(names({{"query", " "}}), (V{"Battery pack"}));  // not trimmed
  EXPECT_EQ(names({{"query", "e_b"}}), (V{"Case_blue"}));   // "_" is a wildcard
  EXPECT_EQ(names({{"category", "Power"}}), (V{"Adapter", "Battery pack"}));
  EXPECT_EQ(names({{"category", "power"}}), V{});  // exact match
  EXPECT_EQ(names({{"category", "Power"}, {"query", "50"}}), (V{"Adapter"}));
  EXPECT_EQ(names({{"category", "Power"}, {"query", "zz"}}), V{});
  EXPECT_EQ(names({{"category", "Legacy"}, {"includeArchived", true}}), (V{"Zinc cable"}));
  // Zinc cable sorts last, at index 3 of the four.
  auto archived = shop.ok("list_products", {{"includeArchived", true}})[3];
  EXPECT_EQ(archived["archived"], true);

  // Legacy belongs only to an archived product, so it is left out; the other categories are
  // sorted.
  EXPECT_EQ(shop.ok("list_product_categories"), (json{"Cases", "Power"}));
}

TEST(Products, ListStopsAtFiveHundredInNameOrder) {
  Stockroom shop;
  // The names are inserted in reverse, Item 0520 first, so the result below shows the list sorts
  // by name rather than by insertion order.
  shop.sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 520) "
      "INSERT INTO products (name) SELECT printf('Item %04d', 521 - i) FROM n;");
  auto list = shop.ok("list_products");
  // 520 rows exist, but the list returns the first 500 by name.
  ASSERT_EQ(list.size(), 500u);
  EXPECT_EQ(list[0]["name"], "Item 0001");
  EXPECT_EQ(list[499]["name"], "Item 0500");
}

// SKUs and barcodes share one set of codes, compared ignoring case after trimming. The SKU is
// checked before the barcode. Archived products' codes do not count, blank codes become NULL, and
// a product may use the same code for its own SKU and barcode.
TEST(Products, CodeRule) {
  Stockroom shop;
  shop.product("Alpha", {{"sku", "ABC-1"}, {"barcode", "111"}});
  int64_t old = shop.product("Old stock", {{"sku", "OLD-9"}});
  shop.ok("set_product_archived", {{"id", old}, {"archived", true}});

  struct Case {
    const char* what;
    json codes;
    const char* error;  // empty: accepted
  } cases[] = {
      {"SKU equal to another SKU in other case",
       {{"sku", "abc-1"}},
       "That SKU (abc-1) is already used by \"Alpha\"."},
      {"SKU equal to another's barcode",
       {{"sku", "111"}},
       "That SKU (111) is already used by \"Alpha\"."},
      {"barcode trimmed before the check",
       {{"barcode", "  ABC-1\t"}},
       "That barcode (ABC-1) is already used by \"Alpha\"."},
      {"SKU checked before barcode",
       {{"sku", "111"}, {"barcode", "ABC-1"}},
       "That SKU (111) is already used by \"Alpha\"."},
      {"code of an archived product", {{"sku", "OLD-9"}}, ""},
      {"blank SKU is no code", {{"sku", "   "}, {"barcode", ""}}, ""},
      {"another blank SKU", {{"sku", " "}}, ""},
      {"own SKU equal to own barcode", {{"sku", "X1"}, {"barcode", "x1"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json input = {{"name", "New"},  {"kind", "product"}, {"cost", 0},
                  {"price", 0},     {"taxable", true},   {"track_stock", false},
                  {"stock_qty", 0}, {"reorder_level", 0}};
    input.update(c.codes);
    auto r = shop.call("create_product", {{"input", input}});
    // An empty error string marks a case that must be accepted.
    if (*c.error) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.body, c.error);
    } else {
      EXPECT_TRUE(r.ok) << r.body;
    }
  }
  // The two blank-SKU cases each created a "New" product with a NULL SKU.
  EXPECT_EQ(shop.value("SELECT COUNT(*) FROM products WHERE name = 'New' AND sku IS NULL"), "2");

  // Editing keeps its own codes; taking another's is refused.
  int64_t beta = shop.product("Beta", {{"sku", "B-2"}});
  json edit = {{"sku", "B-2"},        {"name", "Beta 2"}, {"kind", "part"},
               {"cost", 1},           {"price", 2},       {"taxable", true},
               {"track_stock", true}, {"stock_qty", 0},   {"reorder_level", 0}};
  // Keeping its own SKU B-2 is not a conflict with itself.
  shop.ok("update_product", {{"id", beta}, {"input", edit}});
  edit["barcode"] = "ABC-1";
  EXPECT_EQ(shop.err("update_product", {{"id", beta}, {"input", edit}}),
            "That barcode (ABC-1) is already used by \"Alpha\".");

  // The archived product's SKU was taken meanwhile ("code of an archived product" above):
  // restoring it would leave two live products answering one scan.
  EXPECT_EQ(shop.err("set_product_archived", {{"id", old}, {"archived", false}}),
            "That SKU (OLD-9) is already used by \"New\".");
  // The refused restore leaves the product archived and writes no audit entry.
  EXPECT_TRUE(shop.ok("get_product", {{"id", old}}).is_null());
  EXPECT_EQ(shop.count("audit_log WHERE action = 'restore_product'"), 0);
}

TEST(Products, ArchiveAndRestoreAreAudited) {
  Stockroom shop;
  int64_t id = shop.product("Cable", {{"sku", "C-1"}, {"category", "Only archived"}});
  shop.ok("set_product_archived", {{"id", id}, {"archived", true}});
  EXPECT_TRUE(shop.ok("get_product", {{"id", id}}).is_null());
  // A category whose only product is archived drops out of the category list.
  EXPECT_EQ(shop.ok("list_product_categories"), json::array());
  shop.ok("set_product_archived", {{"id", id}, {"archived", false}});
  EXPECT_EQ(shop.ok("get_product", {{"id", id}})["name"], "Cable");
  // Archive and restore each write one audit row with an empty detail.
  EXPECT_EQ(shop.value("SELECT group_concat(action || ':' || entity || ':' || entity_id || ':' || "
                       "detail, ',') FROM audit_log"),
            "archive_product:product:" + std::to_string(id) +
                ":,restore_product:product:" + std::to_string(id) + ":");
}

TEST(Products, UpdateNeverChangesStock) {
  Stockroom shop;
  int64_t id = shop.product("Fan", {{"stock_qty", 4}});
  json input = {{"name", "Fan 2"}, {"kind", "part"},    {"cost", 3},
                {"price", 9},      {"taxable", false},  {"track_stock", false},
                {"stock_qty", 99}, {"reorder_level", 1}};
  // Stock can change only through the ledger: stock_qty 99 in the update is ignored.
  shop.ok("update_product", {{"id", id}, {"input", input}});
  auto p = shop.ok("get_product", {{"id", id}});
  EXPECT_EQ(p["stock_qty"], 4);
  EXPECT_EQ(p["track_stock"], false);
  EXPECT_EQ(shop.count("stock_ledger"), 1);  // the opening balance only
  EXPECT_EQ(shop.err("update_product", {{"id", id}, {"input", {{"name", "x"}}}}),
            "invalid args `input` for command `update_product`: missing field `kind`");
  input["kind"] = "gadget";
  // An unknown kind is refused by a database CHECK. The reply only needs to start with this
  // prefix.
  EXPECT_EQ(shop.err("create_product", {{"input", input}}).rfind("database error: CHECK", 0), 0u);
  input["kind"] = "part";
  input["supplier_id"] = 99;
  // Supplier 99 does not exist, so the foreign key refuses it.
  EXPECT_EQ(shop.err("create_product", {{"input", input}}),
            "database error: FOREIGN KEY constraint failed");
}

// Every stock writer of this subsystem changes a product's stock by exactly the sum of the
// ledger rows it writes.
TEST(Stock, EveryWriterKeepsStockEqualToItsLedgerRows) {
  // Widget starts at 5 with an opening-balance ledger row.
  Stockroom shop;
  int64_t p = shop.product("Widget", {{"stock_qty", 5}});
  json po = {{"supplier_id", 1},
             {"items",
              {{{"product_id", p}, {"description", "Widget"}, {"qty", 4}, {"unit_cost", 2}},
               {{"product_id", p}, {"description", "Widget"}, {"qty", 6}, {"unit_cost", 2}}}}};
  // The two identical purchase orders each have two lines for Widget, 4 and 6 units.
  int64_t whole = shop.ok("create_purchase_order", {{"po", po}});
  int64_t part = shop.ok("create_purchase_order", {{"po", po}});
  auto part_lines = shop.ok("get_purchase_order", {{"id", part}})["items"];

  struct Writer {
    const char* what;
    std::function<void()> run;
    double change;
  } writers[] = {
      {"adjust",
       [&] {
         shop.ok("adjust_stock", {{"productId", p}, {"delta", 3}, {"reason", "adjust"}});
       },
       3},
      {"stocktake",
       [&] {
         shop.ok("adjust_stock", {{"productId", p}, {"delta", -10}, {"reason", "stocktake"}});
       },
       -10},
      {"receive whole",
       [&] {
         // Receiving a whole order adds 4 + 6 = 10.
         shop.ok("receive_purchase_order", {{"id", whole}});
       },
       10},
      {"receive part",
       [&] {
         // A partial receipt takes per-line quantities, here 1.5 + 2 = 3.5, and fractions are
         // allowed.
         shop.ok("receive_purchase_order_items",
                 {{"id", part},
                  {"lines",
                   {{{"item_id", part_lines[0]["id"]}, {"qty", 1.5}},
                    {{"item_id", part_lines[1]["id"]}, {"qty", 2}}}}});
       },
       3.5},
  };
  EXPECT_EQ(shop.stock(p), 5);  // the opening balance
  EXPECT_EQ(shop.ledger_sum(p), 5);
  for (const auto& w : writers) {
    SCOPED_TRACE(w.what);
    double stock0 = shop.stock(p), sum0 = shop.ledger_sum(p);
    w.run();
    EXPECT_DOUBLE_EQ(shop.stock(p) - stock0, w.change);
    EXPECT_DOUBLE_EQ(shop.ledger_sum(p) - sum0, w.change);
  }
  // One receive row is written per received line, four in all, and only the opening balance has a
  // note.
  EXPECT_EQ(shop.value("SELECT group_concat(reason || ':' || IFNULL(note, '-'), ',') FROM "
                       "(SELECT * FROM stock_ledger ORDER BY id)"),
            "adjust:Opening balance,adjust:-,stocktake:-,receive:-,receive:-,receive:-,receive:-");
}

// A failure of the ledger row undoes the stock change it belongs to.
TEST(Stock, ALedgerFailureLeavesNothingBehind) {
  // Every ledger insert fails while this trigger exists.
  Stockroom shop;
  int64_t p = shop.product("Widget", {{"stock_qty", 2}});
  shop.sql(
      "CREATE TRIGGER no_ledger BEFORE INSERT ON stock_ledger "
      "BEGIN SELECT RAISE(ABORT, 'ledger is full'); END;");
  json input = {{"name", "Gadget"}, {"kind", "product"},   {"cost", 0},      {"price", 0},
                {"taxable", true},  {"track_stock", true}, {"stock_qty", 5}, {"reorder_level", 0}};
  // The tracked product with stock 5 needs an opening-balance row. Its failure rolls back the
  // product itself.
  EXPECT_EQ(shop.err("create_product", {{"input", input}}), "database error: ledger is full");
  EXPECT_EQ(shop.count("products WHERE name = 'Gadget'"), 0);
  EXPECT_EQ(shop.err("adjust_stock", {{"productId", p}, {"delta", 1}, {"reason", "adjust"}}),
            "database error: ledger is full");
  // The adjustment is rolled back with its ledger row, so stock stays at 2.
  EXPECT_EQ(shop.stock(p), 2);
  // Untracked or zero stock needs no row, so it still works.
  input["stock_qty"] = 0;
  shop.ok("create_product", {{"input", input}});
  input["track_stock"] = false;
  input["stock_qty"] = 5;
  int64_t untracked = shop.ok("create_product", {{"input", input}});
  EXPECT_EQ(shop.stock(untracked), 5);
}

TEST(Stock, AdjustStock) {
  Stockroom shop;
  int64_t p = shop.product("Widget", {{"stock_qty", 2}});
  int64_t service = shop.product("Labour", {{"kind", "service"}, {"track_stock", false}});
  // The reply: the stock afterwards, or the error text.
  auto adjust = [&](int64_t id, double delta, json reason, json note = nullptr) -> json {
    auto r = shop.call("adjust_stock", {{"productId", id},
                                        {"delta", delta},
                                        {"reason", reason},
                                        {"note", note},
                                        {"employeeId", 1}});
    // A successful reply is the stock afterwards, and a failure is the error text.
    return r.ok ? json::parse(r.body) : json(r.body);
  };
  shop.sign_in_as(2, "technician");
  // 2 + 5 = 7. The ledger row records employee 2 from the session, not the employeeId 1 sent.
  EXPECT_EQ(adjust(p, 5, "receive"), 7);
  EXPECT_EQ(shop.value("SELECT delta || reason || IFNULL(note, '-') || employee_id FROM "
                       "stock_ledger ORDER BY id DESC LIMIT 1"),
            "5.0receive-2");  // the signed-in employee, not the one sent
  // 7 - 10 = -3: stock may go negative. The empty reason and the blank note are stored as sent.
  EXPECT_EQ(adjust(p, -10, "", "  "), -3);
  EXPECT_EQ(shop.value("SELECT '[' || reason || '][' || note || ']' FROM stock_ledger "
                       "ORDER BY id DESC LIMIT 1"),
            "[][  ]");

  int64_t rows = shop.count("stock_ledger");
  // A zero delta writes no ledger row and returns the current stock. This holds even for the
  // untracked service.
  EXPECT_EQ(adjust(p, 0, "stocktake"), -3);
  EXPECT_EQ(adjust(service, 0, "adjust"), 0);
  EXPECT_EQ(shop.count("stock_ledger"), rows);

  shop.ok("set_product_archived", {{"id", p}, {"archived", true}});
  // An archived product can still be adjusted, from -3 to -2. That row is the one the count below
  // adds.
  EXPECT_EQ(adjust(p, 1, "adjust"), -2);
  EXPECT_TRUE(shop.ok("get_product", {{"id", p}}).is_null());  // still archived

  // Product 999 does not exist. With delta 0 only the stock read runs and finds no row; with delta
  // 1 the ledger insert fails its foreign key.
  EXPECT_EQ(adjust(999, 0, "adjust"), "database error: Query returned no rows");
  EXPECT_EQ(adjust(999, 1, "adjust"), "database error: FOREIGN KEY constraint failed");
  EXPECT_EQ(shop.count("stock_ledger"), rows + 1);
}

// Each write, and listing suppliers, needs a signed-in employee with inventory access.
TEST(Inventory, AccessRules) {
  Stockroom shop;
  int64_t p = shop.product("Widget");
  struct Case {
    const char* cmd;
    json args;
  } writes[] = {
      {"create_product", {{"input", json::object()}}},
      {"update_product", {{"id", p}, {"input", json::object()}}},
      {"set_product_archived", {{"id", p}, {"archived", true}}},
      {"adjust_stock", {{"productId", p}, {"delta", 1}, {"reason", "adjust"}}},
      {"list_suppliers", json::object()},
      {"create_supplier", {{"input", {{"name", "S"}}}}},
      {"update_supplier", {{"id", 1}, {"input", {{"name", "S"}}}}},
      {"delete_supplier", {{"id", 1}}},
  };
  shop.state.session.clear();
  for (const auto& w : writes) {
    SCOPED_TRACE(w.cmd);
    auto args = w.args;
    // An empty input is replaced with a complete product so the arguments parse. The refusal then
    // comes from the access check.
    if (args.contains("input") && args["input"].empty())
      args["input"] = {{"name", "x"},    {"kind", "part"},    {"cost", 0},
                       {"price", 0},     {"taxable", true},   {"track_stock", true},
                       {"stock_qty", 0}, {"reorder_level", 0}};
    EXPECT_EQ(shop.err(w.cmd, args), "Not signed in.");
    // The inventory permission set to false is refused with its own message, distinct from not
    // being signed in.
    shop.sign_in_as(2, "technician", {{"inventory", false}});
    EXPECT_EQ(shop.err(w.cmd, args), "You don't have access to inventory.");
    shop.state.session.clear();
  }
  // The reads the dashboard and the label page make need nobody signed in.
  for (const char* read : {"list_products", "list_product_categories", "low_stock_count"})
    shop.ok(read);
  // get_product works with the session still cleared.
  shop.ok("get_product", {{"id", p}});

  // Deleting a supplier also needs the delete action; the other supplier commands do not.
  shop.sign_in_as(2, "technician", {{"action.delete", false}});
  int64_t s = shop.ok("create_supplier", {{"input", {{"name", "Temp"}}}});
  shop.ok("update_supplier", {{"id", s}, {"input", {{"name", "Temp 2"}}}});
  shop.ok("list_suppliers");
  EXPECT_EQ(shop.err("delete_supplier", {{"id", s}}),
            "You're not allowed to do that \u2014 ask an owner.");
}

// The supplier list is sorted by name, so the new Parts Direct comes second. Names may repeat, and
// the empty phone and untrimmed notes are stored as sent.
TEST(Suppliers, StoredAsSentAndDeletedSoftly) {
  Stockroom shop;
  shop.ok("create_supplier",
          {{"input", {{"name", "Parts Direct"}, {"phone", ""}, {"notes", " x "}}}});
  auto list = shop.ok("list_suppliers");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (json{{"id", 1},
                           {"name", "Parts Direct"},
                           {"phone", "555-0200"},
                           {"email", "orders@parts.example"},
                           {"notes", nullptr}}));
  EXPECT_EQ(list[1]["name"], "Parts Direct");  // names may repeat
  EXPECT_EQ(list[1]["phone"], "");
  EXPECT_EQ(list[1]["notes"], " x ");
  EXPECT_EQ(list[2]["name"], "Screens Ltd");

  int64_t p = shop.product("Screen", {{"supplier_id", 2}});
  // Deletion is soft: the deleted supplier is left out of the list but can still be updated. Its
  // product still shows the supplier's current name.
  shop.ok("delete_supplier", {{"id", 2}});
  shop.ok("update_supplier", {{"id", 2}, {"input", {{"name", "Screens Limited"}}}});
  EXPECT_EQ(shop.ok("list_suppliers").size(), 2u);
  EXPECT_EQ(shop.ok("get_product", {{"id", p}})["supplier_name"], "Screens Limited");
  // Deleting an unknown id is not an error.
  shop.ok("delete_supplier", {{"id", 42}});  // unknown: nothing happens
}

}  // namespace
}  // namespace corvane::test
