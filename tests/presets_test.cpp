/*
 * Tests trade presets, which seed asset types and their custom fields through the
 * seed_trade_preset command or presets::seed_trade. seeded() reads the joined type and field rows
 * back as one string per field, in sort order, for exact comparison with each preset's expected
 * list. The tests cover which keys name a preset and which fall back to the generic item, that
 * seeding runs only while asset_types is empty, that a failed seed leaves no rows, and who may
 * seed.
 */
#include "customers_support.hpp"
#include "presets.hpp"

using corvane::json;
using corvane::test::count;
using corvane::test::sql;
using corvane::test::TestApp;

namespace {

// Every seeded row as "type key|type label|position: field key|label|type|options|position"
// (required is always 0 and types are always active, which the query checks).
std::vector<std::string> seeded(TestApp& app) {
  // The filter on active types and non-required fields means any seeded row that is inactive or
  // required drops out, so it shows up as a mismatch against the expected list.
  auto r = app.db().with([](corvane::Conn& c) {
    return c.query(
        "SELECT t.key, t.label, t.sort_order, f.key, f.label, f.field_type, "
        "COALESCE(f.options, '-'), f.sort_order FROM asset_types t "
        "JOIN custom_field_defs f ON f.asset_type_id = t.id "
        "WHERE t.active = 1 AND f.required = 0 ORDER BY t.sort_order, f.sort_order",
        [](const corvane::Row& row) {
          return row.text(0) + "|" + row.text(1) + "|" + row.text(2) + ": " + row.text(3) + "|" +
                 row.text(4) + "|" + row.text(5) + "|" + row.text(6) + "|" + row.text(7);
        });
  });
  // A failed query is reported here, and an empty list is returned so the caller's comparison also
  // fails.
  EXPECT_TRUE(r);
  return r ? *r : std::vector<std::string>{};
}

// The generic item preset is what any key other than the named trades seeds.
const std::vector<std::string> kItem = {
    "item|Item|0: brand|Brand|text|-|0",
    "item|Item|0: model|Model|text|-|1",
    "item|Item|0: identifier|Serial / ID|text|-|2",
    "item|Item|0: condition|Condition on intake|text|-|3",
};

struct PresetCase {
  const char* key;
  std::vector<std::string> rows;
};

TEST(Presets, EachTradeSeedsItsTypesAndFields) {
  // Keys are matched exactly: "Computer", " watch", an empty key and an unknown trade all seed the
  // generic item. "computer" seeds two types, laptop at position 0 and phone at 1.
  const PresetCase cases[] = {
      {"watch",
       {"watch|Watch / Clock|0: brand|Brand|text|-|0", "watch|Watch / Clock|0: model|Model|text|-|1",
        "watch|Watch / Clock|0: serial_number|Serial number|text|-|2",
        R"(watch|Watch / Clock|0: movement|Movement|select|["Quartz","Automatic","Manual"]|3)"}},
      {"appliance",
       {"appliance|Appliance|0: brand|Brand|text|-|0", "appliance|Appliance|0: model|Model|text|-|1",
        "appliance|Appliance|0: kind|Type|text|-|2",
        "appliance|Appliance|0: serial_number|Serial number|text|-|3"}},
      {"footwear",
       {"footwear|Shoes / Boots|0: brand|Brand|text|-|0",
        R"(footwear|Shoes / Boots|0: kind|Type|select|["Shoes","Boots","Sandals","Heels","Sneakers"]|1)",
        "footwear|Shoes / Boots|0: color|Color|text|-|2",
        "footwear|Shoes / Boots|0: size|Size|text|-|3",
        "footwear|Shoes / Boots|0: material|Material|text|-|4"}},
      {"motorcycle",
       {"motorcycle|Motorcycle / Vehicle|0: make|Make|text|-|0",
        "motorcycle|Motorcycle / Vehicle|0: model|Model|text|-|1",
        "motorcycle|Motorcycle / Vehicle|0: year|Year|number|-|2",
        "motorcycle|Motorcycle / Vehicle|0: plate|License plate|text|-|3",
        "motorcycle|Motorcycle / Vehicle|0: vin|VIN|text|-|4",
        "motorcycle|Motorcycle / Vehicle|0: odometer|Odometer|number|-|5"}},
      {"computer",
       {"laptop|Laptop / Desktop|0: make|Make|text|-|0",
        "laptop|Laptop / Desktop|0: model|Model|text|-|1",
        "laptop|Laptop / Desktop|0: serial_number|Serial number|text|-|2",
        "laptop|Laptop / Desktop|0: passcode|Password / PIN|sensitive|-|3",
        "laptop|Laptop / Desktop|0: condition|Condition on intake|text|-|4",
        "phone|Phone / Tablet|1: make|Make|text|-|0", "phone|Phone / Tablet|1: model|Model|text|-|1",
        "phone|Phone / Tablet|1: imei|IMEI / Serial|text|-|2",
        "phone|Phone / Tablet|1: passcode|Passcode|sensitive|-|3",
        "phone|Phone / Tablet|1: condition|Condition on intake|text|-|4"}},
      {"generic", kItem},
      {"Computer", kItem},
      {"bicycle", kItem},
      {"", kItem},
      {" watch", kItem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("preset '") + c.key + "'");
    TestApp app;
    // The command returns null on success.
    EXPECT_EQ(app.ok("seed_trade_preset", {{"preset", c.key}}), nullptr);
    EXPECT_EQ(seeded(app), c.rows);
  }
}

TEST(Presets, SeededChoicesReadBackAsArrays) {
  TestApp app;
  ASSERT_TRUE(corvane::presets::seed_trade(app.db(), "footwear"));
  json types = app.ok("list_asset_types");
  ASSERT_EQ(types.size(), 1u);
  // Options are stored as JSON text, as seeded() shows, and list_asset_types reads them back as an
  // array. Field 1 of footwear is "kind".
  EXPECT_EQ(types[0]["fields"][1]["options"],
            json::array({"Shoes", "Boots", "Sandals", "Heels", "Sneakers"}));
}

TEST(Presets, SeedingOnlyIntoAnEmptyTable) {
  TestApp app;
  ASSERT_TRUE(corvane::presets::seed_trade(app.db(), "computer"));
  // Seeding into a table that already has types is accepted but adds nothing. The computer
  // preset's 2 types and 10 fields remain.
  EXPECT_EQ(app.ok("seed_trade_preset", {{"preset", "watch"}}), nullptr);
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM asset_types"), 2);
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM custom_field_defs"), 10);

  TestApp other;
  // Even a single inactive type counts, so the table is no longer empty.
  sql(other, "INSERT INTO asset_types (key, label, active) VALUES ('old', 'Old', 0)");
  EXPECT_EQ(other.ok("seed_trade_preset", {{"preset", "watch"}}), nullptr);
  EXPECT_EQ(count(other, "SELECT COUNT(*) FROM asset_types"), 1);
  EXPECT_EQ(count(other, "SELECT COUNT(*) FROM custom_field_defs"), 0);
}

// A failure part-way used to leave the first rows behind; since any item type stops later
// seeding, that half preset could never be completed.
TEST(Presets, AFailurePartWayLeavesNothing) {
  TestApp app;
  // The trigger aborts at the phone's imei field, after all the laptop rows and the phone type are
  // in.
  sql(app, "CREATE TRIGGER full_disk BEFORE INSERT ON custom_field_defs WHEN NEW.key = 'imei' "
           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  EXPECT_EQ(app.err("seed_trade_preset", {{"preset", "computer"}}),
            "database error: database or disk is full");
  // Every row inserted before the abort is gone as well.
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM asset_types"), 0);
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM custom_field_defs"), 0);

  sql(app, "DROP TRIGGER full_disk");
  EXPECT_EQ(app.ok("seed_trade_preset", {{"preset", "computer"}}), nullptr);
  // With the table empty again, the same preset seeds all 10 fields.
  EXPECT_EQ(seeded(app).size(), 10u);
}

TEST(Presets, OwnerOrFirstRun) {
  struct Case {
    const char* employees;  // rows inserted before the call
    const char* role;       // null: nobody signed in
    bool passes;
  } cases[] = {
      {"", nullptr, true},
      {"", "cashier", true},
      {"('Ann', 'owner', NULL, 1)", nullptr, false},
      {"('Ann', 'owner', NULL, 0)", nullptr, false},  // a disabled employee ends the first run
      {"('Ann', 'owner', datetime('now'), 1)", nullptr, true},  // a deleted one does not
      {"('Ann', 'owner', NULL, 1)", "manager", false},
      {"('Ann', 'owner', NULL, 1)", "owner", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.employees) + " / " + (c.role ? c.role : "nobody"));
    TestApp app;
    if (*c.employees)
      sql(app, std::string("INSERT INTO employees (name, role, deleted_at, active) VALUES ") +
                   c.employees);
    // The caller signs in as employee id 1 with the case's role.
    if (c.role) app.sign_in_as(1, c.role);
    auto r = app.call("seed_trade_preset", {{"preset", "watch"}});
    EXPECT_EQ(r.ok, c.passes) << r.body;
    if (!c.passes) {
      EXPECT_EQ(r.body, "This action requires an Owner sign-in.");
    }
    // A refused call seeds nothing, and an accepted one on an empty table seeds watch's single
    // type.
    EXPECT_EQ(count(app, "SELECT COUNT(*) FROM asset_types"), c.passes ? 1 : 0);
  }
  TestApp app;
  // A call without a preset key is refused by argument checking.
  EXPECT_EQ(app.err("seed_trade_preset"), "command seed_trade_preset missing required key preset");
}

}  // namespace
