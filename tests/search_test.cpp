// The global search: what each kind of record matches, the limit, and hits of denied areas.
#include "repair_shop.hpp"

using corvane::json;
using corvane::test::RepairShop;

namespace {

// Beside the repair shop's Jane Smith (555-0101) and Bob Jones: a customer with a blank phone,
// tickets, products, a quote and an invoice with the same number, appointments, and one
// deleted record of each kind.
struct SearchShop : RepairShop {
  SearchShop() {
    sql(R"sql(
      INSERT INTO customers (id, name, phone, email) VALUES
        (3, 'anna lee', '   ', 'anna@example.net'),
        (4, 'Gone Customer', NULL, NULL);
      UPDATE customers SET deleted_at = datetime('now') WHERE id = 4;
      INSERT INTO tickets (id, number, customer_id, status_key, reported_fault, deleted_at) VALUES
        (1, 1010, 1, 'intake', 'Cracked screen', NULL),
        (2, 2100, 2, 'intake', '  ', NULL),
        (3, 1100, 1, 'intake', 'Deleted one', datetime('now')),
        (4, 3000, 4, 'intake', 'Gone owner', NULL);
      INSERT INTO products (name, sku, barcode, deleted_at) VALUES
        ('USB cable', 'CAB-1', '123456', NULL),
        ('Battery', NULL, '999', NULL),
        ('Cable old', 'CAB-0', NULL, datetime('now'));
      INSERT INTO documents (id, kind, number, customer_id, deleted_at) VALUES
        (1, 'quote', 1001, 1, NULL),
        (2, 'invoice', 1001, 2, NULL),
        (3, 'invoice', 1002, 1, datetime('now'));
      INSERT INTO appointments (title, notes, start_at, end_at, customer_id, deleted_at) VALUES
        ('Pickup iPhone', NULL, '2025-04-02 09:30', '2025-04-02 10:00', NULL, NULL),
        ('Screen swap', 'bring charger', '2025-05-01 10:00', '2025-05-01 11:00', 1, NULL),
        ('Cancelled visit', NULL, '2025-05-02 10:00', '2025-05-02 11:00', 1, datetime('now'));
    )sql");
  }
  json find(const json& query, const json& limit = nullptr) {
    return ok("search", {{"query", query}, {"limit", limit}});
  }
  // "kind label" of each hit, in reply order.
  std::vector<std::string> labels(const json& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits)
      out.push_back(h["kind"].get<std::string>() + " " + h["label"].get<std::string>());
    return out;
  }
};

using Labels = std::vector<std::string>;

TEST(GlobalSearch, MatchesEachKindOfRecord) {
  SearchShop shop;
  struct Case {
    const char* query;
    Labels expected;
  } cases[] = {
      {"   ", {}},
      {"ANNA", {"customer anna lee"}},
      {"555-01", {"customer Jane Smith"}},
      // The number matches as text; newest first, quotes and invoices mixed.
      {"10",
       {"customer Jane Smith", "repair #2100 · Bob Jones", "repair #1010 · Jane Smith",
        "invoice Invoice #1001", "quote Quote #1001"}},
      {"cab-1", {"product USB cable"}},
      {"999", {"product Battery"}},
      // "_" stands for any one character.
      {"Sm_th",
       {"customer Jane Smith", "repair #1010 · Jane Smith", "quote Quote #1001",
        "appointment Screen swap"}},
      {"charger", {"appointment Screen swap"}},
      // A deleted customer is not found, but its ticket is, by the customer's name.
      {"Gone", {"repair #3000 · Gone Customer"}},
      {"deleted one", {}},
      {"old", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(shop.labels(shop.find(c.query)), c.expected);
  }
  // "%" alone matches every record of every kind.
  EXPECT_EQ(shop.find("%").size(), 3u + 3u + 2u + 2u + 2u);
}

TEST(GlobalSearch, HitsCarryTheirSecondLineRouteAndArea) {
  SearchShop shop;
  EXPECT_EQ(shop.find("1001"), json::parse(R"([
    {"kind": "invoice", "label": "Invoice #1001", "sublabel": "Bob Jones",
     "route": "/invoices/2", "area": "invoices"},
    {"kind": "quote", "label": "Quote #1001", "sublabel": "Jane Smith",
     "route": "/quotes/1", "area": "quotes"}])"));
  EXPECT_EQ(shop.find("anna")[0]["sublabel"], "anna@example.net");  // the phone is blank
  EXPECT_EQ(shop.find("Bob")[0]["sublabel"], nullptr);              // neither phone nor e-mail
  EXPECT_EQ(shop.find("Jane")[0],
            json::parse(R"({"kind": "customer", "label": "Jane Smith", "sublabel": "555-0101",
                            "route": "/customers/1", "area": "customers"})"));
  EXPECT_EQ(shop.find("2100")[0]["sublabel"], nullptr);  // a blank fault
  EXPECT_EQ(shop.find("1010")[0]["route"], "/tickets/1");
  EXPECT_EQ(shop.find("USB")[0],
            json::parse(R"({"kind": "product", "label": "USB cable", "sublabel": "CAB-1",
                            "route": "/inventory", "area": "inventory"})"));
  EXPECT_EQ(shop.find("Pickup")[0], json::parse(R"({"kind": "appointment", "label": "Pickup iPhone",
                            "sublabel": "2025-04-02", "route": "/calendar",
                            "area": "appointments"})"));
  EXPECT_EQ(shop.find("swap")[0]["sublabel"], "Jane Smith · 2025-05-01");
}

TEST(GlobalSearch, LimitIsHeldBetweenOneAndFifty) {
  SearchShop shop;
  shop.sql(R"sql(
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
    INSERT INTO customers (name) SELECT printf('Many %02d', i) FROM n;
  )sql");
  struct Case {
    json limit;
    size_t hits;
  } cases[] = {{nullptr, 6}, {3, 3}, {0, 1}, {-1, 1}, {1000, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit.dump());
    json hits = shop.find("Many", c.limit);
    EXPECT_EQ(hits.size(), c.hits);
    EXPECT_EQ(hits[0]["label"], "Many 01");  // first by name
  }
  EXPECT_EQ(shop.err("search", {{"limit", 3}}), "command search missing required key query");
}

TEST(GlobalSearch, HitsOfDeniedAreasAreNotSent) {
  SearchShop shop;
  struct Case {
    const char* denied;
    Labels expected;
  } cases[] = {
      {"customers", {"repair #1010 · Jane Smith", "quote Quote #1001", "appointment Screen swap"}},
      {"repairs", {"customer Jane Smith", "quote Quote #1001", "appointment Screen swap"}},
      {"quotes", {"customer Jane Smith", "repair #1010 · Jane Smith", "appointment Screen swap"}},
      {"appointments", {"customer Jane Smith", "repair #1010 · Jane Smith", "quote Quote #1001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.denied);
    shop.sign_in_as(2, "technician", {{c.denied, false}});
    EXPECT_EQ(shop.labels(shop.find("Jane")), c.expected);
  }
  shop.sign_in_as(2, "cashier", {{"invoices", false}, {"inventory", false}});
  EXPECT_EQ(shop.labels(shop.find("1001")), Labels{"quote Quote #1001"});
  EXPECT_EQ(shop.labels(shop.find("cable")), Labels{});
  shop.state.session.clear();
  EXPECT_EQ(shop.err("search", {{"query", "Jane"}, {"limit", nullptr}}), "Not signed in.");
  EXPECT_EQ(shop.err("search", {{"query", "   "}, {"limit", nullptr}}), "Not signed in.");
}

}  // namespace
