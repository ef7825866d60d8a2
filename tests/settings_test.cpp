/*
 * Tests how shop settings move between stored text rows and the typed JSON record. get_settings
 * turns each "shop.*" or "app.*" row into a typed member and gives a default when a row is absent.
 * save_settings writes every member of the record, fills omitted ones with defaults, and adds one
 * audit row. A failed or refused save leaves the stored rows as they were. The helpers write and
 * read raw texts directly, so the tests control exactly what is stored.
 */
#include "settings.hpp"
#include "test_support.hpp"

using namespace corvane;
using corvane::test::TestApp;

namespace {

// Writes a raw text through settings::set_str, bypassing save_settings, and fails the test if the
// write fails.
void store(TestApp& app, const std::string& key, const std::string& value) {
  ASSERT_TRUE(app.db().with([&](Conn& c) { return settings::set_str(c, key, value); }));
}

// Reads the raw text of one row. An absent row gives an empty optional, which is what the final
// check of RefusedInputStoresNothing relies on.
std::optional<std::string> stored(TestApp& app, const std::string& key) {
  return app.db().with([&](Conn& c) { return settings::get_str(c, key); });
}

// A new database with no settings rows yields the full default record, 23 members.
TEST(Settings, EmptyTableGivesTheDefaults) {
  TestApp app;
  auto s = app.ok("get_settings");
  const json expected = {
      {"shop_name", "My Corvane"}, {"country", "US"}, {"currency", "USD"},
      {"currency_symbol", "$"}, {"tax_label", "Sales Tax"}, {"tax_rate", 0},
      {"locale", "en-US"}, {"trade_preset", "generic"}, {"item_noun", ""},
      {"item_noun_plural", ""}, {"setup_complete", false}, {"logo", ""}, {"address", ""},
      {"phone", ""}, {"email", ""}, {"website", ""}, {"tax_id", ""},
      {"expedited_fee_mode", "off"}, {"expedited_fee_amount", 0},
      {"expedited_fee_label", "Expedited service"}, {"expedited_fee_taxable", true},
      {"tax_after_discount", false}, {"prevent_oversell", false}};
  EXPECT_EQ(s, expected);
  // The typed readers fall back to the same default of false.
  EXPECT_FALSE(settings::prevent_oversell(app.db()));
  EXPECT_FALSE(settings::tax_after_discount(app.db()));
}

// Numbers are parsed strictly. A leading space, non-numeric text, an empty string, infinities and
// nan all read as 0. A boolean is true only for the exact text "true", so "TRUE" and "1" read as
// false. An absent row, however, gives the default, which is true for expedited_fee_taxable. A
// stored empty shop name stays empty instead of taking the default.
TEST(Settings, StoredTextsReadAsValues) {
  struct Case {
    const char* key;
    std::optional<std::string> text;  // none: the row is absent
    const char* field;
    json value;
  } cases[] = {
      {"shop.tax_rate", "0.2", "tax_rate", 0.2},
      {"shop.tax_rate", "25", "tax_rate", 25},
      {"shop.tax_rate", " 0.2", "tax_rate", 0},
      {"shop.tax_rate", "abc", "tax_rate", 0},
      {"shop.tax_rate", "", "tax_rate", 0},
      {"shop.tax_rate", "inf", "tax_rate", 0},
      {"shop.tax_rate", "-infinity", "tax_rate", 0},
      {"shop.expedited_fee_amount", "nan", "expedited_fee_amount", 0},
      {"shop.expedited_fee_taxable", "TRUE", "expedited_fee_taxable", false},
      {"shop.expedited_fee_taxable", "1", "expedited_fee_taxable", false},
      {"shop.expedited_fee_taxable", "true", "expedited_fee_taxable", true},
      {"shop.expedited_fee_taxable", std::nullopt, "expedited_fee_taxable", true},
      {"app.setup_complete", "true", "setup_complete", true},
      {"shop.name", "", "shop_name", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text.value_or("<absent>"));
    // A new app for each case, so a row stored by an earlier case cannot leak into a later one.
    TestApp app;
    if (c.text) store(app, c.key, *c.text);
    EXPECT_EQ(app.ok("get_settings")[c.field], c.value);
  }
}

// Numbers are written as the shortest text that reads back to the same double, and never with an
// exponent. For example, 1e21 is written as twenty-two digits and 1e-7 as "0.0000001". Negative
// zero is written as "0".
TEST(Settings, NumbersAreStoredInTheirShortestPlainForm) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{0.2, "0.2"}, {25, "25"}, {0, "0"}, {-0.0, "0"}, {0.15, "0.15"},
               {1e21, "1000000000000000000000"}, {1e-7, "0.0000001"}, {-12.5, "-12.5"},
               {0.1 + 0.2, "0.30000000000000004"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(settings::format_number(c.v), c.text);
    // Every case must read back equal. For -0.0 the check passes because "0" parses to 0.0, which
    // compares equal to -0.0.
    EXPECT_EQ(settings::parse_number(settings::format_number(c.v)), c.v);
  }
}

TEST(Settings, SaveWritesEveryFieldAndDefaultsTheOmittedOnes) {
  TestApp app;
  json in = {{"shop_name", "Fix-It"}, {"country", "GB"}, {"currency", "GBP"},
             {"currency_symbol", "£"}, {"tax_label", "VAT"}, {"tax_rate", 0.15},
             {"locale", "en-GB"}, {"trade_preset", "phones"}, {"setup_complete", true},
             {"expedited_fee_amount", 25}, {"unknown_member", 1}};
  // unknown_member is ignored rather than refused, and no row is written for it (the row count
  // below stays 23).
  EXPECT_EQ(app.ok("save_settings", {{"settings", in}}), json(nullptr));
  EXPECT_EQ(stored(app, "shop.tax_rate"), "0.15");
  EXPECT_EQ(stored(app, "shop.expedited_fee_amount"), "25");
  EXPECT_EQ(stored(app, "shop.currency_symbol"), "£");
  EXPECT_EQ(stored(app, "shop.logo"), "");
  EXPECT_EQ(stored(app, "shop.expedited_fee_mode"), "off");
  EXPECT_EQ(stored(app, "shop.expedited_fee_label"), "Expedited service");
  EXPECT_EQ(stored(app, "shop.expedited_fee_taxable"), "true");
  EXPECT_EQ(stored(app, "shop.prevent_oversell"), "false");
  EXPECT_EQ(stored(app, "app.setup_complete"), "true");
  EXPECT_EQ(*app.db().with([](Conn& c) {
    return c.query_one("SELECT COUNT(*) FROM settings", [](const Row& r) { return r.i64(0); });
  }), 23);
  auto audit = app.db().with([](Conn& c) {
    return c.query_one("SELECT action || '|' || entity || '|' || COALESCE(employee_id, 'null') || "
                       "'|' || COALESCE(actor_name, 'null') || '|' || detail FROM audit_log",
                       [](const Row& r) { return r.text(0); });
  });
  // employee_id and actor_name are null because this save runs signed out under the first-run
  // exception; detail is empty.
  EXPECT_EQ(*audit, "update_settings|settings|null|null|");
  EXPECT_EQ(app.ok("get_settings")["shop_name"], "Fix-It");
}

TEST(Settings, FailedSaveKeepsTheOldRecord) {
  TestApp app;
  json first = {{"shop_name", "Old Name"}, {"country", "GB"}, {"currency", "GBP"},
                {"currency_symbol", "£"}, {"tax_label", "VAT"}, {"tax_rate", 0.2},
                {"locale", "en-GB"}, {"trade_preset", "phones"}, {"setup_complete", true}};
  // The trigger is created only after this first save, so this save succeeds.
  app.ok("save_settings", {{"settings", first}});
  // A row late in the record cannot be written, so the save fails after most rows.
  app.sql(
      "CREATE TRIGGER no_phone BEFORE UPDATE ON settings WHEN NEW.key = 'shop.phone' "
      "BEGIN SELECT RAISE(ABORT, 'phone is locked'); END;");
  json second = first;
  second["shop_name"] = "New Name";
  second["tax_rate"] = 0.1;
  second["phone"] = "555";
  // The trigger's message reaches the caller behind a "database error: " prefix.
  EXPECT_EQ(app.err("save_settings", {{"settings", second}}), "database error: phone is locked");
  json now = app.ok("get_settings");
  // Changes to rows written before the failing one are rolled back as well.
  EXPECT_EQ(now["shop_name"], "Old Name");
  EXPECT_EQ(now["tax_rate"], 0.2);
  EXPECT_EQ(now["phone"], "");
  EXPECT_EQ(*app.db().with([](Conn& c) {
    return c.query_one("SELECT COUNT(*) FROM audit_log", [](const Row& r) { return r.i64(0); });
  }), 1) << "only the first save is audited";
}

// Input is checked as a whole before anything is written: a missing required flag or a null text
// member refuses the save.
TEST(Settings, RefusedInputStoresNothing) {
  TestApp app;
  json no_flag = {{"shop_name", "Fix-It"}, {"country", "GB"}, {"currency", "GBP"},
                  {"currency_symbol", "£"}, {"tax_label", "VAT"}, {"tax_rate", 0.15},
                  {"locale", "en-GB"}, {"trade_preset", "phones"}};
  EXPECT_EQ(app.err("save_settings", {{"settings", no_flag}}),
            "invalid args `settings` for command `save_settings`: missing field `setup_complete`");
  json null_text = no_flag;
  null_text["setup_complete"] = true;
  null_text["logo"] = nullptr;
  EXPECT_EQ(app.err("save_settings", {{"settings", null_text}}),
            "invalid args `settings` for command `save_settings`: invalid type: null, expected a "
            "string");
  // No shop.name row exists after either refusal, so neither attempt wrote anything.
  EXPECT_FALSE(stored(app, "shop.name"));
}

}  // namespace
