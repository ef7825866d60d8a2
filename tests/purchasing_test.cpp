// Purchase orders and their receipt into stock, through the command table.
#include <array>

#include "stockroom.hpp"

namespace corvane::test {
namespace {

// Builds one order line as the order commands take it; a null product_id gives a line with no
// product, such as the "Glue" lines below.
json line(json product_id, const char* description, double qty, double unit_cost) {
  return {{"product_id", product_id},
          {"description", description},
          {"qty", qty},
          {"unit_cost", unit_cost}};
}

// Test shop for purchase orders; every create goes to supplier 1 unless `extra` names another,
// because update() replaces the top-level keys it is given.
struct Orders : Stockroom {
  int64_t create(json items, json extra = json::object()) {
    json po = {{"supplier_id", 1}, {"items", items}};
    po.update(extra);
    json id = ok("create_purchase_order", {{"po", po}});
    // A reply that is not an integer id becomes -1, so a create that failed shows up in later
    // checks as an unknown order.
    return id.is_number_integer() ? id.get<int64_t>() : -1;
  }
  // The tests treat a null reply as an order that does not exist, or no longer does.
  json get(int64_t id) { return ok("get_purchase_order", {{"id", id}}); }
  // Reads the stored status straight from the table, so a check does not depend on what
  // get_purchase_order reports.
  std::string status(int64_t id) {
    return value("SELECT status FROM purchase_orders WHERE id = " + std::to_string(id));
  }
};

// Order numbers start at 1001 and go up by one per created order. Line totals are rounded to cents
// on their own, and refused orders take no number.
TEST(PurchaseOrders, NumbersTotalsAndLines) {
  Orders shop;
  int64_t first =
      shop.create({line(nullptr, "Half cent", 1, 0.005), line(nullptr, "Half cent", 1, 0.005)});
  auto po = shop.get(first);
  EXPECT_EQ(po["number"], 1001);
  EXPECT_EQ(po["status"], "draft");
  EXPECT_EQ(po["total"], 0.01);  // rounded once from 0.01, not 0.01 + 0.01
  // Each line rounds on its own: 1 × 0.005 = 0.005, which rounds to 0.01.
  EXPECT_EQ(po["items"][0]["line_total"], 0.01);
  EXPECT_EQ(po["items"][1]["line_total"], 0.01);
  // The detail carries the name and phone of supplier 1 next to the order's own fields.
  EXPECT_EQ(po["supplier_name"], "Parts Direct");
  EXPECT_EQ(po["supplier_phone"], "555-0200");

  // An order with no lines is accepted with a total of 0. Its note keeps its surrounding spaces.
  int64_t empty = shop.create(json::array(), {{"note", " n "}, {"expected_at", "2030-02-01"}});
  po = shop.get(empty);
  EXPECT_EQ(po["number"], 1002);
  EXPECT_EQ(po["total"], 0);
  EXPECT_EQ(po["items"], json::array());
  EXPECT_EQ(po["note"], " n ");
  EXPECT_EQ(po["expected_at"], "2030-02-01");

  // Deleted orders keep their numbers taken.
  shop.ok("delete_purchase_order", {{"id", empty}});
  // A deleted order reads as null, as if it had never existed.
  EXPECT_TRUE(shop.get(empty).is_null());
  // The next order gets 1003, not the 1002 of the deleted one.
  EXPECT_EQ(shop.get(shop.create(json::array()))["number"], 1003);

  // The line check runs in list order, quantity before cost, and takes no number.
  struct Case {
    json items;
    const char* error;
  } bad[] = {
      {{line(nullptr, "a", 0, 1), line(nullptr, "b", 1, -1)},
       "Every order line needs a quantity greater than zero."},
      {{line(nullptr, "a", 1, -0.01)}, "Unit cost can't be negative."},
      {{line(nullptr, "a", -2, 1)}, "Every order line needs a quantity greater than zero."},
  };
  // Each bad list is tried on create and on update of `first`, which is still a draft, and both
  // give the same message. In the first case the quantity 0 on line "a" is reported before the
  // negative cost on line "b".
  for (const auto& c : bad) {
    EXPECT_EQ(shop.err("create_purchase_order", {{"po", {{"items", c.items}}}}), c.error);
    EXPECT_EQ(shop.err("update_purchase_order", {{"id", first}, {"po", {{"items", c.items}}}}),
              c.error);
  }
  // Product 99 does not exist, so the database's foreign key refuses the line and the command
  // reports that failure with a "database error: " prefix.
  EXPECT_EQ(shop.err("create_purchase_order", {{"po", {{"items", {line(99, "x", 1, 1)}}}}}),
            "database error: FOREIGN KEY constraint failed");
  // A fractional quantity and a cost of 0 are accepted. The number 1004 shows that none of the
  // refused creates above, including the foreign key failure, used up a number.
  EXPECT_EQ(shop.get(shop.create({line(nullptr, "Free", 0.5, 0)}))["number"], 1004);
}

// Sets up three orders: a = 1001 with two lines, b = 1002 for supplier 2, and c = 1003 with no
// supplier. b is then cancelled and supplier 2 deleted.
TEST(PurchaseOrders, ListAndDetail) {
  Orders shop;
  int64_t a = shop.create({line(nullptr, "a", 1, 1), line(nullptr, "b", 5, 1)});
  int64_t b = shop.create(json::array(), {{"supplier_id", 2}});
  int64_t c = shop.create(json::array(), {{"supplier_id", nullptr}});
  shop.ok("cancel_purchase_order", {{"id", b}});
  shop.ok("delete_supplier", {{"id", 2}});

  // Collects the order numbers of a filtered list in the order the reply gives them.
  auto numbers = [&](json status) {
    std::vector<int64_t> out;
    for (const auto& r : shop.ok("list_purchase_orders", {{"status", status}}))
      out.push_back(r["number"]);
    return out;
  };
  using V = std::vector<int64_t>;
  // A null, empty or "all" status means no filter. The orders come newest number first.
  for (json all : {json(nullptr), json(""), json("all")})
    EXPECT_EQ(numbers(all), (V{1003, 1002, 1001}));
  EXPECT_EQ(numbers("cancelled"), V{1002});
  // Leaving the status out also lists all three orders.
  EXPECT_EQ(shop.ok("list_purchase_orders").size(), 3u);

  auto list = shop.ok("list_purchase_orders");
  EXPECT_EQ(list[2]["item_count"], 2);                 // lines, not units
  EXPECT_EQ(list[1]["supplier_name"], "Screens Ltd");  // deleted supplier still named
  // c has no supplier, so its name is null rather than missing.
  EXPECT_TRUE(list[0]["supplier_name"].is_null());
  std::vector<std::string> keys;
  // The raw reply body is parsed again into ojson; the test relies on it keeping the body's key
  // order for the check below.
  auto ordered = ojson::parse(shop.call("list_purchase_orders").body);
  for (auto& [k, _] : ordered[0].items()) keys.push_back(k);
  // A list row carries exactly these eight keys in this order, and no lines or note.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "number", "supplier_name", "status", "total",
                                            "item_count", "created_at", "expected_at"}));
  // The detail view also keeps the name of the deleted supplier.
  EXPECT_EQ(shop.get(b)["supplier_name"], "Screens Ltd");
  EXPECT_EQ(shop.get(a)["items"][1]["description"], "b");
  // An unknown id gives null, not an error.
  EXPECT_TRUE(shop.get(999).is_null());
  (void)c;
}

// The employee_id in the input is ignored; the order records the signed-in employee 2. value()
// returns text, hence "2".
TEST(PurchaseOrders, EmployeeIsTheSignedInOne) {
  Orders shop;
  shop.sign_in_as(2, "technician");
  int64_t id = shop.create(json::array(), {{"employee_id", 1}});
  EXPECT_EQ(shop.value("SELECT employee_id FROM purchase_orders WHERE id = " + std::to_string(id)),
            "2");
}

TEST(PurchaseOrders, CancelAndDeleteRefusals) {
  Orders shop;
  int64_t p = shop.product("Widget");
  int64_t received = shop.create({line(p, "Widget", 1, 1)});
  // Receiving books the widget into stock, which locks the order against cancel and delete.
  shop.ok("receive_purchase_order", {{"id", received}});
  int64_t draft = shop.create(json::array());

  EXPECT_EQ(shop.err("cancel_purchase_order", {{"id", received}}),
            "A received purchase order can't be cancelled - its stock is already booked in.");
  EXPECT_EQ(shop.err("delete_purchase_order", {{"id", received}}),
            "A received purchase order can't be deleted \u2014 its stock is already booked in.");
  // Both refusals leave the order received.
  EXPECT_EQ(shop.status(received), "received");

  shop.ok("cancel_purchase_order", {{"id", draft}});
  // Backdates every order so that any later write to this draft would show as a changed
  // updated_at.
  shop.sql("UPDATE purchase_orders SET updated_at = '2001-01-01 00:00:00'");
  shop.ok("cancel_purchase_order", {{"id", draft}});  // already cancelled: nothing written
  // The unchanged time proves that the second cancel wrote nothing.
  EXPECT_EQ(
      shop.value("SELECT updated_at FROM purchase_orders WHERE id = " + std::to_string(draft)),
      "2001-01-01 00:00:00");
  // A cancelled draft may still be deleted.
  shop.ok("delete_purchase_order", {{"id", draft}});
  shop.ok("delete_purchase_order", {{"id", draft}});  // again: a new time
  // Once deleted, the order can no longer be found for cancel, and gives the same message as the
  // unknown id 999 below.
  EXPECT_EQ(shop.err("cancel_purchase_order", {{"id", draft}}),
            "database error: Query returned no rows");
  EXPECT_EQ(shop.err("delete_purchase_order", {{"id", 999}}),
            "database error: Query returned no rows");

  shop.sign_in_as(2, "technician", {{"action.delete", false}});
  EXPECT_EQ(shop.err("delete_purchase_order", {{"id", draft}}),
            "You're not allowed to do that \u2014 ask an owner.");
}

// A received order's goods are booked; if it could be edited or moved back and received
// again, the same goods would be booked twice.
TEST(PurchaseOrders, StatusAndEditRules) {
  Orders shop;
  int64_t p = shop.product("Widget");
  json items = {line(p, "Widget", 5, 1)};

  int64_t po = shop.create(items);
  // An unknown status is refused only by the database's CHECK constraint. rfind(..., 0) == 0 tests
  // that the message starts with this prefix, so the rest of the constraint text is not pinned.
  EXPECT_EQ(shop.err("set_purchase_order_status", {{"id", po}, {"status", "void"}})
                .rfind("database error: CHECK constraint failed", 0),
            0u);
  // Once ordered, the order can no longer be edited.
  shop.ok("set_purchase_order_status", {{"id", po}, {"status", "ordered"}});
  EXPECT_EQ(shop.err("update_purchase_order", {{"id", po}, {"po", {{"items", items}}}}),
            "Only a draft purchase order can be edited.");
  auto item = shop.get(po)["items"][0]["id"];
  // Receives 3 of the line's 5.
  shop.ok("receive_purchase_order_items",
          {{"id", po}, {"lines", {{{"item_id", item}, {"qty", 3}}}}});
  // Back to draft is still allowed, but its received lines can't be replaced.
  shop.ok("set_purchase_order_status", {{"id", po}, {"status", "draft"}});
  // Moving back to draft is allowed, but any received quantity blocks the edit.
  EXPECT_EQ(shop.err("update_purchase_order", {{"id", po}, {"po", {{"items", items}}}}),
            "This purchase order has already received goods, so it can't be edited.");
  // The refused edit kept the 3 received.
  EXPECT_EQ(shop.get(po)["items"][0]["qty_received"], 3);

  // Receiving the whole order books only the 2 still outstanding, so stock is 3 + 2 = 5.
  shop.ok("receive_purchase_order", {{"id", po}});
  EXPECT_EQ(shop.stock(p), 5);
  for (const char* s : {"draft", "ordered", "cancelled"})
    EXPECT_EQ(shop.err("set_purchase_order_status", {{"id", po}, {"status", s}}),
              "A received purchase order can't be moved to another status.");
  // Setting received on an order that is already received is accepted.
  shop.ok("set_purchase_order_status", {{"id", po}, {"status", "received"}});

  // A cancelled order can neither change status nor be edited.
  int64_t cancelled = shop.create(items);
  shop.ok("cancel_purchase_order", {{"id", cancelled}});
  EXPECT_EQ(shop.err("set_purchase_order_status", {{"id", cancelled}, {"status", "draft"}}),
            "A cancelled purchase order can't be moved to another status.");
  EXPECT_EQ(shop.err("update_purchase_order", {{"id", cancelled}, {"po", {{"items", items}}}}),
            "Only a draft purchase order can be edited.");

  // A draft is edited whole; setting it received by hand books nothing.
  int64_t draft = shop.create(items);
  // An edit replaces supplier and lines but not employee_id, which stays with the owner (1). The
  // line total 3 × 0.333 = 0.999 rounds to 1.0.
  shop.ok(
      "update_purchase_order",
      {{"id", draft},
       {"po",
        {{"supplier_id", 2}, {"employee_id", 2}, {"items", {line(nullptr, "Glue", 3, 0.333)}}}}});
  auto edited = shop.get(draft);
  EXPECT_EQ(edited["supplier_id"], 2);
  EXPECT_EQ(edited["total"], 1.0);
  EXPECT_EQ(edited["items"].size(), 1u);
  EXPECT_EQ(
      shop.value("SELECT employee_id FROM purchase_orders WHERE id = " + std::to_string(draft)),
      "1");
  // Setting received by hand sets no received_at and books no stock: stock stays 5.
  shop.ok("set_purchase_order_status", {{"id", draft}, {"status", "received"}});
  EXPECT_EQ(shop.value("SELECT IFNULL(received_at, 'none') FROM purchase_orders WHERE id = " +
                       std::to_string(draft)),
            "none");
  EXPECT_EQ(shop.stock(p), 5);

  // Neither command on the unknown id 999 reports anything when there is nothing to write.
  shop.ok("set_purchase_order_status", {{"id", 999}, {"status", "ordered"}});  // unknown: no-op
  shop.ok("update_purchase_order", {{"id", 999}, {"po", {{"items", json::array()}}}});
  // The same update with a line to write fails the foreign key check.
  EXPECT_EQ(shop.err("update_purchase_order", {{"id", 999}, {"po", {{"items", items}}}}),
            "database error: FOREIGN KEY constraint failed");
}

// One order, received step by step; after each step the lines' received quantities, the
// order's status and every product's stock against its ledger rows.
TEST(Receiving, StepsOnOneOrder) {
  // Widget (cost 1), untracked Labour (cost 9) and archived Gizmo (cost 4). The order has widget 5
  // @ 2.5, Labour 1 @ 40, Glue 2 @ 1 with no product, and Gizmo 1 @ 0.
  Orders shop;
  int64_t widget = shop.product("Widget", {{"cost", 1.0}});
  int64_t service =
      shop.product("Labour", {{"kind", "service"}, {"track_stock", false}, {"cost", 9.0}});
  int64_t gizmo = shop.product("Gizmo", {{"cost", 4.0}});
  shop.ok("set_product_archived", {{"id", gizmo}, {"archived", true}});
  int64_t po = shop.create({line(widget, "Widget", 5, 2.5), line(service, "Fitting", 1, 40),
                            line(nullptr, "Glue", 2, 1), line(gizmo, "Gizmo", 1, 0)});
  // Line ids in the order the lines were given, so id(0) is Widget and id(3) is Gizmo.
  auto items = shop.get(po)["items"];
  auto id = [&](int i) { return items[i]["id"]; };
  // A line of another order, used below as a line that does not belong to `po`.
  int64_t other = shop.create({line(widget, "Widget", 9, 1)});
  json foreign = shop.get(other)["items"][0]["id"];

  // Builds one receipt entry: a line id and the quantity received now.
  auto rcv = [](json item, double qty) { return json{{"item_id", item}, {"qty", qty}}; };
  struct Step {
    const char* what;
    json lines;
    const char* error;  // empty: accepted
    // The running total of qty_received per line, by index, after the step.
    std::array<double, 4> received;
    const char* status;
  } steps[] = {
      {"partial", {rcv(id(0), 3)}, "", {3, 0, 0, 0}, "ordered"},
      {"capped at what is outstanding", {rcv(id(0), 10)}, "", {5, 0, 0, 0}, "ordered"},
      {"same line twice", {rcv(id(2), 1), rcv(id(2), 5)}, "", {5, 0, 2, 0}, "ordered"},
      {"foreign line with qty 0 is skipped",
       {rcv(foreign, 0), rcv(999, -1)},
       "",
       {5, 0, 2, 0},
       "ordered"},
      {"foreign line with qty > 0 undoes the whole receipt",
       {rcv(id(1), 1), rcv(foreign, 1)},
       "database error: Query returned no rows",
       {5, 0, 2, 0},
       "ordered"},
      {"untracked product", {rcv(id(1), 1)}, "", {5, 1, 2, 0}, "ordered"},
      {"within the tolerance counts as received",
       {rcv(id(3), 0.99995)},
       "",
       {5, 1, 2, 0.99995},
       "received"},
  };
  // Traces: 3 of widget's 5; asking 10 books only the 2 left; Glue gets 1, then 5 capped to 1 more
  // (2 in all); qty 0 and the unknown -1 are skipped; Labour's 1 is undone with the foreign line;
  // finally 0.99995 of Gizmo's 1 completes the order.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    // call() rather than ok(), so a failing step can be checked by its body.
    auto r = shop.call("receive_purchase_order_items", {{"id", po}, {"lines", s.lines}});
    // An empty error string means the step must be accepted.
    if (*s.error)
      EXPECT_EQ(r.body, s.error);
    else
      EXPECT_TRUE(r.ok) << r.body;
    auto got = shop.get(po);
    // Checked after every step, including the failed one, to show that nothing from it was kept.
    for (int i = 0; i < 4; ++i)
      EXPECT_DOUBLE_EQ(got["items"][i]["qty_received"].get<double>(), s.received[i]);
    EXPECT_EQ(got["status"], s.status);
    // Stock and the ledger sum both follow the received quantities, archived Gizmo included.
    EXPECT_DOUBLE_EQ(shop.stock(widget), s.received[0]);
    EXPECT_DOUBLE_EQ(shop.ledger_sum(widget), s.received[0]);
    EXPECT_DOUBLE_EQ(shop.stock(gizmo), s.received[3]);
    EXPECT_DOUBLE_EQ(shop.ledger_sum(gizmo), s.received[3]);
    // The untracked product gets neither stock nor ledger rows, though its line is received.
    EXPECT_EQ(shop.stock(service), 0);
    EXPECT_EQ(shop.count("stock_ledger WHERE product_id = " + std::to_string(service)), 0);
  }
  // A later receipt keeps the order received and its first receipt time.
  shop.sql("UPDATE purchase_orders SET received_at = '2001-01-01 00:00:00'");
  // The widget line is already complete, so this receipt books nothing; the ledger below still has
  // only the 3 and 2 rows.
  shop.ok("receive_purchase_order_items", {{"id", po}, {"lines", {rcv(id(0), 1)}}});
  EXPECT_EQ(shop.status(po), "received");
  EXPECT_EQ(shop.value("SELECT received_at FROM purchase_orders WHERE id = " + std::to_string(po)),
            "2001-01-01 00:00:00");
  // Each ledger row joins delta, reason, reference type, order id, note ('-' for null) and the
  // employee: one row per widget receipt.
  EXPECT_EQ(shop.value("SELECT group_concat(delta || reason || ref_type || ref_id || "
                       "IFNULL(note, '-') || employee_id, ',') FROM stock_ledger WHERE "
                       "product_id = " +
                       std::to_string(widget)),
            "3.0receivepurchase_order" + std::to_string(po) + "-1,2.0receivepurchase_order" +
                std::to_string(po) + "-1");
  // Positive unit costs replace the product's cost, tracked or not; a cost of 0 leaves it.
  EXPECT_EQ(shop.num("SELECT cost FROM products WHERE id = " + std::to_string(widget)), 2.5);
  // The untracked product's cost also becomes its unit cost of 40.
  EXPECT_EQ(shop.num("SELECT cost FROM products WHERE id = " + std::to_string(service)), 40);
  // Gizmo's unit cost of 0 leaves its cost at 4.
  EXPECT_EQ(shop.num("SELECT cost FROM products WHERE id = " + std::to_string(gizmo)), 4);
}

// Signed in as employee 2. The employeeId argument on both receipts is ignored, so both ledger
// rows record 2.
TEST(Receiving, ReceiveAllAndRefusals) {
  Orders shop;
  int64_t widget = shop.product("Widget");
  shop.sign_in_as(2, "technician");
  int64_t po = shop.create({line(widget, "Widget", 5, 2), line(nullptr, "Glue", 2, 1)});
  auto item = shop.get(po)["items"][0]["id"];
  shop.ok("receive_purchase_order_items",
          {{"id", po}, {"lines", {{{"item_id", item}, {"qty", 2}}}}, {"employeeId", 1}});
  // Books the 3 widgets still outstanding: 2 + 3 = 5.
  shop.ok("receive_purchase_order", {{"id", po}, {"employeeId", 1}});
  auto got = shop.get(po);
  EXPECT_EQ(got["status"], "received");
  EXPECT_FALSE(got["received_at"].is_null());
  EXPECT_EQ(shop.stock(widget), 5);
  EXPECT_EQ(
      shop.value("SELECT group_concat(employee_id) FROM stock_ledger WHERE reason = 'receive'"),
      "2,2");

  // An empty receipt moves a draft with outstanding lines to ordered and books nothing.
  int64_t draft = shop.create({line(widget, "Widget", 1, 2)});
  // An empty receipt on a draft with outstanding lines moves it to ordered.
  shop.ok("receive_purchase_order_items", {{"id", draft}, {"lines", json::array()}});
  EXPECT_EQ(shop.status(draft), "ordered");
  EXPECT_EQ(shop.stock(widget), 5);

  // Both receipt commands refuse a cancelled order that has lines.
  int64_t cancelled = shop.create({line(widget, "Widget", 1, 2)});
  shop.ok("cancel_purchase_order", {{"id", cancelled}});
  EXPECT_EQ(shop.err("receive_purchase_order", {{"id", cancelled}}),
            "A cancelled order can't be received.");
  EXPECT_EQ(shop.err("receive_purchase_order_items", {{"id", cancelled}, {"lines", json::array()}}),
            "A cancelled order can't be received.");
  int64_t empty_cancelled = shop.create(json::array());
  shop.ok("cancel_purchase_order", {{"id", empty_cancelled}});
  // With no lines, the message is "Nothing left to receive", not the cancelled one, so that check
  // is reached first.
  EXPECT_EQ(shop.err("receive_purchase_order", {{"id", empty_cancelled}}),
            "Nothing left to receive on this order.");

  shop.ok("delete_purchase_order", {{"id", draft}});
  // A deleted order reads as missing, like the unknown id 999.
  EXPECT_EQ(shop.err("receive_purchase_order", {{"id", draft}}),
            "database error: Query returned no rows");
  EXPECT_EQ(shop.err("receive_purchase_order_items", {{"id", 999}, {"lines", json::array()}}),
            "database error: Query returned no rows");
  // None of the refused receipts changed stock.
  EXPECT_EQ(shop.stock(widget), 5);
}

TEST(PurchaseOrders, AccessRules) {
  Orders shop;
  shop.state.session.clear();
  struct Case {
    const char* cmd;
    json args;
  } cases[] = {
      {"list_purchase_orders", json::object()},
      {"get_purchase_order", {{"id", 1}}},
      {"create_purchase_order", {{"po", {{"items", json::array()}}}}},
      {"update_purchase_order", {{"id", 1}, {"po", {{"items", json::array()}}}}},
      {"set_purchase_order_status", {{"id", 1}, {"status", "ordered"}}},
      {"cancel_purchase_order", {{"id", 1}}},
      {"delete_purchase_order", {{"id", 1}}},
      {"receive_purchase_order", {{"id", 1}}},
      {"receive_purchase_order_items", {{"id", 1}, {"lines", json::array()}}},
  };
  // For each command: with no session it gives "Not signed in.", then a technician without
  // inventory access is refused. The session is cleared again at the top of each pass.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd);
    shop.state.session.clear();
    EXPECT_EQ(shop.err(c.cmd, c.args), "Not signed in.");
    shop.sign_in_as(2, "technician", {{"inventory", false}});
    EXPECT_EQ(shop.err(c.cmd, c.args), "You don't have access to inventory.");
  }
  // The technician still lacks inventory access, yet the malformed line is reported, so argument
  // parsing comes before the access checks.
  EXPECT_EQ(shop.err("receive_purchase_order_items", {{"id", 1}, {"lines", {{{"qty", 1}}}}}),
            "invalid args `lines` for command `receive_purchase_order_items`: missing field "
            "`item_id`");
  // None of the commands above created an order.
  EXPECT_EQ(shop.count("purchase_orders"), 0);
}

}  // namespace
}  // namespace corvane::test
