// Line-item suggestions from earlier sales and documents.
#include "sales_support.hpp"
#include "suggestions.hpp"

using corvane::json;
using corvane::test::Counter;

namespace {

TEST(Suggestions, FoldCaseIsFullUnicode) {
  using corvane::suggestions::fold_case;
  EXPECT_EQ(fold_case("ÄÖÜ Battery"), "äöü battery");
  EXPECT_EQ(fold_case("İ"), "i̇");
  EXPECT_EQ(fold_case(""), "");
  EXPECT_EQ(fold_case("AB\xff"), "ab\xff");
}

TEST(Suggestions, NewestUseOfEachDescription) {
  Counter shop;
  int64_t old_sale = shop.sell({Counter::line({}, "Battery Swap", 1, 80)});
  int64_t voided = shop.sell({Counter::line({}, "Voided work", 1, 5)});
  shop.ok("void_sale", {{"saleId", voided}, {"employeeId", nullptr}});
  // Moves the old sale back a day so the later lines count as newer.
  shop.sql("UPDATE sales SET created_at = datetime('now', '-1 day') WHERE id = " +
           std::to_string(old_sale));
  shop.issue("quote", {Counter::line({}, "battery swap", 1, 90, false), Counter::line({}, "abc", 1, 3),
                       Counter::line({}, "Ärger fix", 1, 4)});
  int64_t gone = shop.issue("quote", {Counter::line({}, "Deleted only", 1, 1)});
  shop.ok("delete_document", {{"id", gone}});
  // Every document, the deleted one included, moves an hour ahead of the sales, and the invoice
  // then moves to two hours, making it the newest line of all.
  shop.sql("UPDATE documents SET created_at = datetime('now', '+1 hour')");
  shop.issue("invoice", {Counter::line({}, "ärger FIX", 1, 6)});
  shop.sql("UPDATE documents SET created_at = datetime('now', '+2 hours') WHERE kind = 'invoice'");

  shop.state.session.clear();  // answers without a session
  auto descriptions = [&](const std::string& query, json limit = nullptr) {
    std::vector<std::string> out;
    for (const auto& s : shop.ok("line_item_suggestions", {{"query", query}, {"limit", limit}}))
      out.push_back(s["description"]);
    return out;
  };
  json battery = shop.ok("line_item_suggestions", {{"query", "BATTERY"}, {"limit", nullptr}});
  // Only the newest use of each folded description is returned: the quote's battery swap at 90,
  // untaxed, wins over the older sale at 80.
  EXPECT_EQ(battery, json::parse(R"([{"description":"battery swap","unit_price":90.0,
                                      "taxable":false}])"));
  EXPECT_EQ(descriptions("ärger"), std::vector<std::string>{"ärger FIX"});
  // LIKE folds ASCII letters only, while the duplicate test folds every letter.
  EXPECT_EQ(descriptions("Ärger"), std::vector<std::string>{"Ärger fix"});
  // Ärger fix and ärger FIX fold to one description, so a query both match returns only the newer
  // invoice spelling.
  EXPECT_EQ(descriptions("rger"), std::vector<std::string>{"ärger FIX"});
  // The underscore acts as a LIKE wildcard and matches the b in abc.
  EXPECT_EQ(descriptions("a_c"), std::vector<std::string>{"abc"});
  // Lines of a deleted document are not suggested, while a voided sale's lines still are.
  EXPECT_EQ(descriptions("Deleted"), std::vector<std::string>{});
  EXPECT_EQ(descriptions("Voided"), std::vector<std::string>{"Voided work"});
  // An empty query matches everything: with limit 2 the two newest distinct descriptions come
  // back, invoice first, and with no limit all four.
  auto newest = descriptions("", 2);
  ASSERT_EQ(newest.size(), 2u);
  EXPECT_EQ(newest[0], "ärger FIX");
  EXPECT_EQ(descriptions("").size(), 4u);
}

TEST(Suggestions, AtMostEightByDefault) {
  Counter shop;
  json lines = json::array();
  for (int i = 0; i < 12; ++i) lines.push_back(Counter::line({}, "Job " + std::to_string(i), 1, i));
  shop.sell(lines);
  // With no limit, eight suggestions come back; an explicit limit of 20 returns all twelve.
  EXPECT_EQ(shop.ok("line_item_suggestions", {{"query", "job"}}).size(), 8u);
  EXPECT_EQ(shop.ok("line_item_suggestions", {{"query", "job"}, {"limit", 20}}).size(), 12u);
}

}  // namespace
