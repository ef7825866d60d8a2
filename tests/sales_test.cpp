// The money rule, counter sales and voids.
#include <cstdlib>
#include <ctime>

#include "money.hpp"
#include "sales_support.hpp"

using corvane::json;
using corvane::test::Counter;
namespace money = corvane::money;

namespace {

// The one refusal expected for a zero quantity, a negative quantity on any line of the sale, or a
// negative unit price.
const std::string kBadLine =
    "line prices can't be negative and quantities must be greater than zero";

// Ties are judged on the stored double: 0.125 is exact, so it is a true tie and goes away from
// zero for both signs, while 1.005 is held just below 1.005 and so rounds down to 1.00.
TEST(Money, RoundCentsDecidesTiesOnTheDouble) {
  struct Case {
    // The input and the exact double that round_cents must return for it.
    double in, want;
  } cases[] = {{0.125, 0.13}, {-0.125, -0.13}, {2.345, 2.35}, {10.005, 10.01},
               {1.005, 1.00}, {1.0 / 3, 0.33}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // Exact equality, so round_cents has to produce the very double the literal denotes, not one
    // merely close to it.
    EXPECT_EQ(money::round_cents(c.in), c.want);
  }
}

// Each case is stored twice, as a sale and as an invoice: both records follow one rule.
TEST(Money, StoredFiguresOfSalesAndDocumentsFollowTheRule) {
  // One case per money rule: the request's discount and tax rate, the tax-after-discount setting,
  // and the four figures expected on both stored records.
  struct Case {
    const char* what;
    json lines;
    double discount, rate;
    // Written into the shop.tax_after_discount setting before the case is stored.
    bool after;
    // First case traced: with tax after discount, the taxed line's 60% share of the 10 discount is
    // 6, tax is 0.1 × 54 = 5.40 and the total is 100 − 10 + 5.40 = 95.40. In the document example
    // the taxed share is 10 × 19.98 / 24.98 ≈ 8.00, tax 0.2 × 11.98 rounds to 2.40, total 17.38.
    double subtotal, stored_discount, tax, total;
  } cases[] = {
      {"discount spread over taxed and untaxed lines",
       {Counter::line({}, "Taxed", 1, 60), Counter::line({}, "Untaxed", 1, 40, false)}, 10, 0.1,
       true, 100, 10, 5.40, 95.40},
      {"same with tax before discount",
       {Counter::line({}, "Taxed", 1, 60), Counter::line({}, "Untaxed", 1, 40, false)}, 10, 0.1,
       false, 100, 10, 6.00, 96.00},
      {"3 at 0.335", {Counter::line({}, "Bolt", 3, 0.335)}, 0, 0.2, false, 1.01, 0, 0.20, 1.21},
      {"discount above the subtotal, tax after",
       {Counter::line({}, "Item", 1, 10)}, 15, 0.2, true, 10, 15, 0, 0},
      {"discount above the subtotal, tax before",
       {Counter::line({}, "Item", 1, 10)}, 15, 0.2, false, 10, 15, 2.00, 0},
      {"negative discount counts as none",
       {Counter::line({}, "Item", 1, 10)}, -5, 0.2, true, 10, 0, 2.00, 12.00},
      {"every price 0", {Counter::line({}, "Free", 2, 0)}, 5, 0.2, true, 0, 5, 0, 0},
      {"tax rounded once on the whole base",
       {Counter::line({}, "A", 1, 0.05), Counter::line({}, "B", 1, 0.05)}, 0, 0.1, false, 0.10,
       0, 0.01, 0.11},
      {"line totals rounded before the subtotal",
       {Counter::line({}, "A", 1, 0.125), Counter::line({}, "B", 1, 0.125)}, 0, 0, false, 0.26,
       0, 0, 0.26},
      {"document example, tax before discount",
       {Counter::line({}, "Part", 2, 9.99), Counter::line({}, "Fee", 1, 5, false)}, 10, 0.2,
       false, 24.98, 10, 4.00, 18.98},
      {"document example, tax after discount",
       {Counter::line({}, "Part", 2, 9.99), Counter::line({}, "Fee", 1, 5, false)}, 10, 0.2, true,
       24.98, 10, 2.40, 17.38},
      {"discount rounded to cents", {Counter::line({}, "Item", 1, 10)}, 2.345, 0, false, 10, 2.35,
       0, 7.65},
  };
  // One shop serves every case, so sales and invoices pile up; the checks read each record back by
  // its own id, never by counting.
  Counter shop;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // INSERT OR REPLACE sets the flag whether or not an earlier case already wrote the key.
    shop.sql(std::string("INSERT OR REPLACE INTO settings (key, value) VALUES "
                         "('shop.tax_after_discount', '") +
             (c.after ? "true" : "false") + "')");
    // Both helpers merge these members over their defaults, so the sale and the invoice get the
    // same discount and rate.
    json extra = {{"discount", c.discount}, {"tax_rate", c.rate}};
    int64_t sale = shop.sell(c.lines, extra);
    int64_t doc = shop.issue("invoice", c.lines, extra);
    // The sale and the invoice must come back with identical figures.
    for (const json& rec : {shop.ok("get_sale", {{"id", sale}}),
                            shop.ok("get_document", {{"id", doc}})}) {
      EXPECT_EQ(rec["subtotal"], c.subtotal);
      EXPECT_EQ(rec["discount"], c.stored_discount);
      EXPECT_EQ(rec["tax"], c.tax);
      EXPECT_EQ(rec["total"], c.total);
      // An ASSERT leaves the test on a count mismatch, so the loop below never indexes past the
      // stored items.
      ASSERT_EQ(rec["items"].size(), c.lines.size());
      for (size_t i = 0; i < c.lines.size(); ++i) {
        // The expected line total comes from the same double product and the same rounding; for 3
        // × 0.335 this gives 1.01, which is why that case's subtotal is 1.01.
        double amount = c.lines[i]["qty"].get<double>() * c.lines[i]["unit_price"].get<double>();
        EXPECT_EQ(rec["items"][i]["line_total"], money::round_cents(amount));
      }
    }
  }
}

// Each refused request must leave no sale, no item, no ledger row, the screen's stock untouched
// and the sale counter unmoved.
TEST(Sales, RefusedRequestsWriteNothingAndTakeNoNumber) {
  Counter shop;
  struct Case {
    json items;
    json payments;
    std::string error;
  } cases[] = {
      {json::array(), json::array(), "a sale needs at least one item"},
      {{Counter::line({}, "A", 0, 5)}, json::array(), kBadLine},
      {{Counter::line({}, "A", 1, 5), Counter::line({}, "B", -1, 5)}, json::array(), kBadLine},
      {{Counter::line({}, "A", 1, -0.01)}, json::array(), kBadLine},
      {{Counter::line(1, "Screen", 1, 90)}, {{{"method", "cash"}, {"amount", -5}}},
       "tender amounts can't be negative"},
      {{Counter::line(1, "Screen", 1, 90)}, {{{"method", "cheque"}, {"amount", 90}}},
       "database error: CHECK constraint failed: method IN ('cash', 'card', 'bank', 'other')"},
      {{Counter::line(99, "Ghost", 1, 90)}, json::array(),
       "database error: FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items.dump() + c.payments.dump());
    // The payments go in as an extra member of the sale request.
    EXPECT_EQ(shop.err("create_sale", shop.sale_args(c.items, {{"payments", c.payments}})),
              c.error);
    EXPECT_EQ(shop.count("sales"), 0);
    EXPECT_EQ(shop.count("sale_items"), 0);
    EXPECT_EQ(shop.count("stock_ledger"), 0);
    // Even the two screen cases, which fail on their payments, must leave the 3 screens on hand.
    EXPECT_EQ(shop.stock(1), 3);
    // value returns text, so the counter is compared with the string "1000".
    EXPECT_EQ(shop.value("SELECT value FROM counters WHERE name = 'sale_number'"), "1000");
  }
  // A price of 0 is fine, and the first sale is 1001.
  int64_t id = shop.sell({Counter::line({}, "Goodwill", 1, 0)});
  // 1001 is the counter's 1000 plus one, which proves that none of the seven refusals took a
  // number.
  EXPECT_EQ(shop.ok("get_sale", {{"id", id}})["number"], 1001);
}

// The guard checks the lines in order against the stock that earlier lines of the same sale have
// already claimed.
TEST(Sales, OversellGuardCountsEveryLineOfTheSale) {
  Counter shop;
  shop.sql("INSERT INTO settings (key, value) VALUES ('shop.prevent_oversell', 'true')");
  json two_and_two = {Counter::line(1, "Screen", 2, 90), Counter::line(1, "Screen", 2, 90)};
  // The first line takes 2 of the 3 screens, leaving 1 for the second line's 2, hence "1 on hand".
  EXPECT_EQ(shop.err("create_sale", shop.sale_args(two_and_two)),
            "Not enough stock for \"Screen\": 1 on hand, 2 requested.");
  EXPECT_EQ(shop.stock(1), 3);
  EXPECT_EQ(shop.count("stock_ledger"), 0);
  EXPECT_EQ(shop.count("sales"), 0);

  shop.sql("UPDATE products SET stock_qty = 2.5 WHERE id = 3");
  // A fractional quantity on hand appears in the message as it is, 2.5.
  EXPECT_EQ(shop.err("create_sale", shop.sale_args({Counter::line(3, "Blue case", 3, 15)})),
            "Not enough stock for \"Blue case\": 2.5 on hand, 3 requested.");
  // Untracked stock is never guarded.
  shop.sell({Counter::line(4, "Cable", 50, 9)});
  // Selling 50 of an untracked product with 5 on hand leaves stock_qty untouched.
  EXPECT_EQ(shop.stock(4), 5);

  shop.sql("UPDATE settings SET value = 'false' WHERE key = 'shop.prevent_oversell'");
  shop.sell(two_and_two);
  // With the guard off, 3 − 2 − 2 = −1: stock is allowed to go negative.
  EXPECT_EQ(shop.stock(1), -1);
}

// The stock on hand always equals the opening stock plus the ledger's deltas, through sales
// and voids, whatever happens to the products' tracking in between.
TEST(Sales, StockAndLedgerAgreeThroughSaleAndVoid) {
  Counter shop;
  // COALESCE makes a product with no ledger rows sum to 0 instead of NULL.
  auto ledger_sum = [&](int64_t product) {
    return std::stod(shop.value("SELECT COALESCE(SUM(delta), 0) FROM stock_ledger WHERE "
                                "product_id = " + std::to_string(product)));
  };
  // One line of each sort: tracked part, service, untracked product and a custom line without a
  // product.
  int64_t id = shop.sell({Counter::line(1, "Screen", 2, 90), Counter::line(2, "Labour", 1, 50),
                          Counter::line(4, "Cable", 1, 9), Counter::line({}, "Sticker", 1, 1)});
  EXPECT_EQ(shop.stock(1), 1);
  EXPECT_EQ(shop.stock(4), 5);
  // Only the tracked screen gets a ledger row, and it carries employee 1 although the sale named
  // no employee.
  EXPECT_EQ(shop.value("SELECT group_concat(product_id || ':' || delta || ':' || reason || ':' || "
                       "ref_type || ':' || ref_id || ':' || employee_id) FROM stock_ledger"),
            "1:-2.0:sale:sale:" + std::to_string(id) + ":1");
  // Each line keeps the product's cost from the moment of sale; the custom line has none.
  EXPECT_EQ(shop.value("SELECT group_concat(COALESCE(unit_cost, 'NULL'), ' ') FROM "
                       "(SELECT unit_cost FROM sale_items ORDER BY id)"),
            "40.0 0.0 1.25 NULL");

  // The screen stops being tracked and the cable starts before the void: the screen still
  // gets its two units back and the cable, which never lost any, gains none.
  shop.sql("UPDATE products SET track_stock = 0 WHERE id = 1;"
           "UPDATE products SET track_stock = 1 WHERE id = 4");
  // The void is made by employee 2, and the refund row below names 2 even though the request sends
  // 1.
  shop.sign_in_as(2, "manager");
  shop.ok("void_sale", {{"saleId", id}, {"employeeId", 1}});
  EXPECT_EQ(shop.stock(1), 3);
  EXPECT_EQ(shop.stock(4), 5);
  // The ledger sums coming back to zero show the void reverses the rows the sale actually wrote,
  // whatever the current tracking flags say.
  EXPECT_EQ(ledger_sum(1), 0);
  EXPECT_EQ(ledger_sum(4), 0);
  EXPECT_EQ(shop.value("SELECT delta || ':' || reason || ':' || employee_id FROM stock_ledger "
                       "ORDER BY id DESC LIMIT 1"),
            "2.0:refund:2");
  EXPECT_EQ(shop.ok("get_sale", {{"id", id}})["status"], "void");
  // Exactly one audit row exists, and it belongs to the void.
  EXPECT_EQ(shop.value("SELECT action || ' ' || entity || ' ' || entity_id FROM audit_log"),
            "void_sale sale " + std::to_string(id));

  // A second void is refused, so the screens cannot be refunded twice; the stock stays at 3.
  EXPECT_EQ(shop.err("void_sale", {{"saleId", id}, {"employeeId", nullptr}}),
            "only completed sales can be voided");
  EXPECT_EQ(shop.stock(1), 3);
  // An unknown sale surfaces as the raw database error.
  EXPECT_EQ(shop.err("void_sale", {{"saleId", 999}, {"employeeId", nullptr}}),
            "database error: Query returned no rows");
}

TEST(Sales, StoredAsSentAndReadBack) {
  Counter shop;
  // The card tender of 10.004 is expected back as 10.0, rounded to cents.
  int64_t id = shop.sell({Counter::line(3, "Case", 2, 15), Counter::line({}, "Fitting", 1, 5)},
                         {{"customer_id", 1},
                          {"employee_id", 2},
                          {"note", "Gift"},
                          {"payments", {{{"method", "card"}, {"amount", 10.004}},
                                        {{"method", "cash"}, {"amount", 100}}}}});
  json s = shop.ok("get_sale", {{"id", id}});
  EXPECT_EQ(s["customer_name"], "Jane Smith");
  // The signed-in owner rang it up, whoever the page named.
  EXPECT_EQ(s["employee_name"], "Olive Owner");
  EXPECT_EQ(s["note"], "Gift");
  // The payments come back in the order they were sent.
  EXPECT_EQ(s["payments"], json::parse(R"([{"method":"card","amount":10.0},
                                            {"method":"cash","amount":100.0}])"));
  // Whole-object equality: the item read back carries exactly these five members and nothing else.
  EXPECT_EQ(s["items"][0],
            json::parse(R"({"description":"Case","kind":"product","qty":2.0,"unit_price":15.0,
                            "line_total":30.0})"));
  // An unknown id gives null rather than an error.
  EXPECT_EQ(shop.ok("get_sale", {{"id", 999}}), nullptr);

  shop.sell({Counter::line({}, "Walk-in", 1, 1)});
  // Backdating the first sale puts it behind the walk-in sale, which the list shows first, newest
  // first.
  shop.sql("UPDATE sales SET created_at = '2020-01-01 10:00:00' WHERE id = " +
           std::to_string(id));
  // A null limit lists every sale.
  json list = shop.ok("list_sales", {{"limit", nullptr}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["customer_name"], nullptr);
  EXPECT_EQ(list[1]["id"], id);
  EXPECT_EQ(list[1]["item_count"], 2);
  EXPECT_EQ(list[1]["number"], 1001);
  EXPECT_EQ(shop.ok("list_sales", {{"limit", 1}}).size(), 1u);
  // A limit of 0 gives an empty list, while a negative limit gives all of them.
  EXPECT_EQ(shop.ok("list_sales", {{"limit", 0}}).size(), 0u);
  EXPECT_EQ(shop.ok("list_sales", {{"limit", -1}}).size(), 2u);
  // Once a sale is soft-deleted it vanishes from both the list and get_sale.
  shop.sql("UPDATE sales SET deleted_at = datetime('now') WHERE id = " + std::to_string(id));
  EXPECT_EQ(shop.ok("list_sales").size(), 1u);
  EXPECT_EQ(shop.ok("get_sale", {{"id", id}}), nullptr);
}

// Today is the computer's local day, not the UTC date the sales are stored with.
TEST(Sales, TodayTotalsFollowTheLocalDate) {
  // The zone must be set before the shop is made and before any sales are written.
  setenv("TZ", "XXX-14", 1);  // fourteen hours ahead of UTC
  tzset();
  Counter shop;
  shop.sign_in_as(1, "owner");
  // Each sale's created_at is overwritten with the UTC form of the given local time, which is the
  // form sales are stored in.
  auto sale_at = [&](const std::string& local, double price) {
    int64_t id = shop.sell({Counter::line({}, "Item", 1, price)});
    shop.sql("UPDATE sales SET created_at = datetime(" + local + ", 'utc') WHERE id = " +
             std::to_string(id));
    return id;
  };
  // At +14 hours, local 00:10 today falls on yesterday's UTC date, so filtering on the stored date
  // would pick the wrong sales; this 1000 sale is local yesterday and must not count.
  sale_at("date('now', 'localtime', '-1 day') || ' 23:30:00'", 1000);
  sale_at("date('now', 'localtime') || ' 00:10:00'", 10.25);
  sale_at("date('now', 'localtime') || ' 23:59:59'", 5);
  int64_t voided = sale_at("date('now', 'localtime') || ' 12:00:00'", 7);
  // The voided sale falls on today but is left out of the totals.
  shop.ok("void_sale", {{"saleId", voided}, {"employeeId", nullptr}});
  // The total is read while signed out, which the command allows.
  shop.state.session.clear();
  // 10.25 + 5 = 15.25 from the two completed sales of the local day.
  EXPECT_EQ(shop.ok("sales_today"), json::parse(R"({"total":15.25,"count":2})"));
  // The zone is restored so that the tests after this one run in the real time zone.
  unsetenv("TZ");
  tzset();
}

TEST(Sales, AccessRules) {
  Counter shop;
  json plain = shop.sale_args({Counter::line({}, "Item", 1, 10)});
  // A discount of any size, even below a cent, needs the discount permission.
  json tiny_discount = shop.sale_args({Counter::line({}, "Item", 1, 10)}, {{"discount", 0.001}});
  const std::string kDenied = "You're not allowed to do that — ask an owner.";

  // The permission map overrides the role's defaults.
  shop.sign_in_as(2, "cashier", {{"action.discount", false}, {"action.void_refund", false}});
  EXPECT_EQ(shop.err("create_sale", tiny_discount), kDenied);
  int64_t id = shop.ok("create_sale", plain).get<int64_t>();
  // The sale records the signed-in cashier.
  EXPECT_EQ(shop.value("SELECT employee_id FROM sales"), "2");
  EXPECT_EQ(shop.err("void_sale", {{"saleId", id}, {"employeeId", nullptr}}), kDenied);

  // With pos switched off, all four sale commands give the same refusal.
  shop.sign_in_as(2, "cashier", {{"pos", false}});
  for (const char* cmd : {"create_sale", "list_sales", "get_sale", "void_sale"}) {
    SCOPED_TRACE(cmd);
    // Carrying both id and saleId fits the argument names of every command in the loop.
    json args = std::string(cmd) == "create_sale" ? plain : json{{"id", id}, {"saleId", id}};
    EXPECT_EQ(shop.err(cmd, args), "You don't have access to pos.");
  }
  shop.state.session.clear();
  EXPECT_EQ(shop.err("list_sales"), "Not signed in.");
  // While signed out, sales_today still answers and counts the single sale made above.
  EXPECT_EQ(shop.ok("sales_today")["count"], 1);
}

}  // namespace
