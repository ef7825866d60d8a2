/*
 * Checks item types, their custom fields and items at two levels: the pure helpers in assets and
 * text through tables of cases run under SCOPED_TRACE, and the commands through a TestApp that
 * takes command names and JSON arguments. Command tests seed rows with sql, then call ok where
 * success is expected or err for the error text. They then read the tables with count and text_of,
 * to show that a refused call wrote nothing. sign_in_as picks the role and can switch a permission
 * off, and that decides which calls are refused.
 */
#include <set>

#include "assets.hpp"
#include "customers_support.hpp"
#include "text.hpp"

using corvane::json;
using corvane::Result;
using corvane::test::count;
using corvane::test::sql;
using corvane::test::TestApp;
using corvane::test::text_of;
namespace assets = corvane::assets;

namespace {

// This is the exact refusal text of the owner-only item-type commands, compared verbatim.
const char* kOwnerOnly = "This action requires an Owner sign-in.";

// Pairs one input with its expected output; it is reused for the trim cases, where key holds the
// trimmed text.
struct SlugCase {
  const char* label;
  const char* key;
};

TEST(AssetKeys, Slugify) {
  // Runs of anything but ASCII letters and digits become one underscore, underscores at the ends
  // are dropped, and text with nothing left becomes "type". So in "Café racer", the é and the
  // space become a single underscore, giving caf_racer.
  const SlugCase cases[] = {
      {"Laptop / Desktop", "laptop_desktop"},
      {"  Serial No.  ", "serial_no"},
      {"Caf\u00e9 racer", "caf_racer"},
      {"#1 item", "1_item"},
      {"a--b__c", "a_b_c"},
      {"???", "type"},
      {"", "type"},
      {"\u65e5\u672c", "type"},
      {"IMEI / Serial", "imei_serial"},
      {"\u212Aelvin", "kelvin"},          // KELVIN SIGN lower-cases to ASCII k
      {"\u0130stanbul", "i_stanbul"},     // İ lower-cases to i and a combining dot
      {"\u00a0\u3000Phone\u2003\n", "phone"},  // Unicode white space trimmed
      {"A\u00a0B", "a_b"},                // inside, it is just another character
      {"\u200bZero", "zero"},             // not white space, so a leading "_" that is stripped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(assets::slugify(c.label), c.key);
  }
}

TEST(AssetKeys, TrimUsesTheWhiteSpaceProperty) {
  // Only White_Space characters are cut, so \x1c and the zero width space stay. A lone 0xFF byte
  // decodes as U+FFFD, which is not white space, so it is kept between the trimmed spaces.
  const SlugCase cases[] = {
      {"\t\r\n\v\f x \u0085", "x"},
      {"\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000y\u00a0", "y"},
      {"\x1c" "z\u200b", "\x1c" "z\u200b"},  // separators and zero width space are not white space
      {" a b ", "a b"},
      {"   ", ""},
      {" \xff ", "\xff"},  // a stray byte is kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(corvane::text::trim(c.label), c.key);
  }
}

TEST(AssetKeys, DedupeKeyCountsFromTwo) {
  // With phone and phone_2 taken, the first free key is phone_3, because numbering starts at 2.
  // tablet is free and comes back unchanged.
  std::set<std::string> taken = {"phone", "phone_2"};
  auto test = [&](const std::string& k) -> Result<bool> { return taken.count(k) > 0; };
  EXPECT_EQ(assets::dedupe_key("phone", test), "phone_3");
  EXPECT_EQ(assets::dedupe_key("tablet", test), "tablet");
  // A failing lookup is passed through as the error, not treated as taken or free.
  auto broken = [](const std::string&) -> Result<bool> {
    return std::unexpected(corvane::AppError::db("disk I/O error"));
  };
  EXPECT_EQ(assets::dedupe_key("phone", broken).error().text(), "database error: disk I/O error");
}

struct OptionsCase {
  const char* type;
  json options;  // "absent" stands for no value
  // The JSON text saved for the choices; it is none when the type is not exactly "select".
  std::optional<std::string> stored;
  bool fails;
};

TEST(AssetKeys, NormalizeOptions) {
  // Choices are stored as given, blanks and non-strings included, with object keys sorted. Only
  // the exact type "select" keeps them, and a select needs a non-empty array.
  const OptionsCase cases[] = {
      {"select", json::array({" Small", "Medium ", ""}), R"([" Small","Medium ",""])", false},
      {"select", json::array({1, "1", nullptr}), R"([1,"1",null])", false},
      {"select", json::parse(R"([{"b":1,"a":"é"}])"), "[{\"a\":\"\u00e9\",\"b\":1}]", false},
      {"text", json::array({"a"}), std::nullopt, false},
      {"Select", json::array({"a"}), std::nullopt, false},
      {"select", "absent", std::nullopt, true},
      {"select", nullptr, std::nullopt, true},
      {"select", json::array(), std::nullopt, true},
      {"select", "S,M", std::nullopt, true},
      {"select", json::object({{"a", 1}}), std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.options.dump());
    std::optional<json> in;
    // The "absent" marker becomes an empty optional, so a missing options value can be tested
    // beside an explicit null.
    if (c.options != "absent") in = c.options;
    auto r = assets::normalize_options(c.type, in);
    if (c.fails) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().text(), "A dropdown field needs at least one choice.");
    } else {
      ASSERT_TRUE(r) << r.error().text();
      EXPECT_EQ(*r, c.stored);
    }
  }
}

struct StoredCase {
  std::optional<std::string> text;
  json value;
};

TEST(AssetKeys, StoredTextParsesAsOneJsonValueOrNull) {
  // White space around the value is allowed, but trailing text or a byte order mark makes the
  // result null.
  const StoredCase cases[] = {
      {R"({"b":1,"a":"x"})", {{"a", "x"}, {"b", 1}}},
      {" \n[1, \"a\"]\t", json::array({1, "a"})},
      {std::nullopt, nullptr},
      {"not json", nullptr},
      {"{} x", nullptr},
      {"\xEF\xBB\xBF{\"a\":1}", nullptr},  // a byte order mark is not JSON
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(NULL)"));
    EXPECT_EQ(assets::parse_stored(c.text), c.value);
  }
}

// ---- item types through the commands

std::vector<std::string> admin_keys(TestApp& app) {
  std::vector<std::string> keys;
  // Keys come in the order list_asset_types_admin returns them, which the tests below compare as a
  // whole.
  for (const auto& t : app.ok("list_asset_types_admin")) keys.push_back(t["key"]);
  return keys;
}

TEST(AssetTypes, OwnerOnlyWithoutFirstRunException) {
  // Some of these arguments are invalid, which shows that the role check comes before any field
  // check.
  const std::pair<const char*, json> calls[] = {
      {"list_asset_types_admin", json::object()},
      {"create_asset_type", {{"label", "Bike"}}},
      {"rename_asset_type", {{"id", 1}, {"label", "   "}}},  // refused before the label check
      {"set_asset_type_active", {{"id", 1}, {"active", false}}},
      {"delete_asset_type", {{"id", 1}}},
      {"add_asset_field", {{"assetTypeId", 1}, {"label", ""}, {"fieldType", "x"},
                           {"required", false}}},
      {"update_asset_field", {{"id", 1}, {"label", "L"}, {"fieldType", "text"},
                              {"options", nullptr}, {"required", true}}},
      {"delete_asset_field", {{"id", 1}}},
  };
  // Both no sign-in and a manager sign-in must be refused.
  for (const char* role : {"", "manager"}) {
    for (const auto& [cmd, args] : calls) {
      SCOPED_TRACE(std::string(role) + " " + cmd);
      TestApp app;  // no employee exists: the first run does not open these
      if (*role) app.sign_in_as(1, role);
      // Seeds one type and one field so the counts below can show nothing was renamed, deactivated
      // or deleted.
      sql(app, "INSERT INTO asset_types (key, label) VALUES ('bike', 'Bike');"
               "INSERT INTO custom_field_defs (asset_type_id, key, label) VALUES (1, 'k', 'K');");
      EXPECT_EQ(app.err(cmd, args), kOwnerOnly);
      EXPECT_EQ(count(app, "SELECT COUNT(*) FROM asset_types WHERE label = 'Bike' AND active = 1"),
                1);
      EXPECT_EQ(count(app, "SELECT COUNT(*) FROM custom_field_defs WHERE label = 'K'"), 1);
    }
  }
  TestApp app;
  sql(app, "INSERT INTO asset_types (key, label) VALUES ('bike', 'Bike')");
  EXPECT_EQ(app.ok("list_asset_types").size(), 1u);  // open to everyone
}

TEST(AssetTypes, CreateDerivesFreeKeysAndPositions) {
  TestApp app;
  app.sign_in_as(1, "owner");
  for (const char* label : {"Phone", " Phone ", "Phone", "\u65e5\u672c", "???", "  Laptop\t"})
    EXPECT_TRUE(app.ok("create_asset_type", {{"label", label}}).is_number());
  EXPECT_EQ(admin_keys(app), (std::vector<std::string>{"phone", "phone_2", "phone_3", "type",
                                                       "type_2", "laptop"}));
  EXPECT_EQ(text_of(app, "SELECT label FROM asset_types WHERE key = 'laptop'"), "Laptop");
  // Six types are created in turn and take positions 0 to 5, so the largest sort_order is 5.
  EXPECT_EQ(count(app, "SELECT MAX(sort_order) FROM asset_types"), 5);
  // The ideographic space is white space, so this label trims to empty.
  EXPECT_EQ(app.err("create_asset_type", {{"label", " \u3000"}}), "Item type name can't be empty.");

  // Renaming trims the label but keeps the key laptop, as the checks below show.
  EXPECT_EQ(app.ok("rename_asset_type", {{"id", 6}, {"label", "  Notebook "}}), nullptr);
  EXPECT_EQ(app.err("rename_asset_type", {{"id", 6}, {"label", "\t"}}),
            "Item type name can't be empty.");
  // Index 5 is the sixth type created, the renamed laptop.
  json t = app.ok("list_asset_types_admin")[5];
  EXPECT_EQ(t["key"], "laptop");
  EXPECT_EQ(t["label"], "Notebook");
}

struct GuardCase {
  const char* what;
  const char* setup;  // types 1 and 2 exist, both active
  const char* cmd;
  json args;
  const char* error;  // null: succeeds
};

TEST(AssetTypes, DeleteAndDeactivateGuards) {
  // A soft-deleted item still counts as a use. Deleting needs two types to exist, whether the id
  // is known, active or not. Deactivating needs another type to stay active.
  const GuardCase cases[] = {
      {"type used by a soft-deleted item",
       "INSERT INTO customers (id, name) VALUES (1, 'A');"
       "INSERT INTO assets (customer_id, asset_type_id, name, deleted_at) "
       "VALUES (1, 1, 'x', datetime('now'))",
       "delete_asset_type", {{"id", 1}},
       "This item type is used by 1 item(s), so it can't be deleted. Deactivate it instead to "
       "hide it from new repairs while keeping history."},
      {"the only type", "DELETE FROM asset_types WHERE id = 2", "delete_asset_type", {{"id", 1}},
       "You need at least one item type."},
      {"the only active type while an inactive one remains",
       "UPDATE asset_types SET active = 0 WHERE id = 2", "delete_asset_type", {{"id", 1}}, nullptr},
      {"an unknown id still needs two types", "DELETE FROM asset_types WHERE id = 2",
       "delete_asset_type", {{"id", 9}}, "You need at least one item type."},
      {"deactivating the only active type", "UPDATE asset_types SET active = 0 WHERE id = 2",
       "set_asset_type_active", {{"id", 1}, {"active", false}},
       "You need at least one active item type."},
      {"deactivating an inactive type while another is active",
       "UPDATE asset_types SET active = 0 WHERE id = 2", "set_asset_type_active",
       {{"id", 2}, {"active", false}}, nullptr},
      {"activating needs no check", "UPDATE asset_types SET active = 0",
       "set_asset_type_active", {{"id", 2}, {"active", true}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp app;
    app.sign_in_as(1, "owner");
    sql(app, "INSERT INTO asset_types (id, key, label) VALUES (1, 'a', 'A'), (2, 'b', 'B')");
    sql(app, c.setup);
    // This is the admin list as raw JSON text before the call, so the test can show that a refused
    // call changed nothing.
    std::string before = app.call("list_asset_types_admin").body;
    if (c.error) {
      EXPECT_EQ(app.err(c.cmd, c.args), c.error);
      EXPECT_EQ(app.call("list_asset_types_admin").body, before);
    } else {
      EXPECT_EQ(app.ok(c.cmd, c.args), nullptr);
    }
  }
}

TEST(AssetTypes, DeletingATypeTakesItsFields) {
  TestApp app;
  app.sign_in_as(1, "owner");
  sql(app, "INSERT INTO asset_types (id, key, label) VALUES (1, 'a', 'A'), (2, 'b', 'B')");
  for (int type : {1, 1, 2})
    app.ok("add_asset_field", {{"assetTypeId", type}, {"label", "Serial"}, {"fieldType", "text"},
                               {"required", false}});
  // Deleting type 1 removes its two fields and leaves type 2's field in place.
  EXPECT_EQ(app.ok("delete_asset_type", {{"id", 1}}), nullptr);
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM custom_field_defs WHERE asset_type_id = 1"), 0);
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM custom_field_defs WHERE asset_type_id = 2"), 1);
  EXPECT_EQ(admin_keys(app), std::vector<std::string>{"b"});
}

TEST(AssetFields, AddUpdateDeleteAndList) {
  TestApp app;
  app.sign_in_as(1, "owner");
  // Type 2 has the lower sort_order, which is why it comes first in the lists below.
  sql(app, "INSERT INTO asset_types (id, key, label, sort_order) VALUES (1, 'a', 'A', 1), "
           "(2, 'b', 'B', 0)");
  // Builds add_asset_field arguments with required set to true. options is sent only when it is
  // not null, so passing nullptr means the member is absent.
  auto add = [&](int type, const char* label, const char* ft, json options) {
    json args = {{"assetTypeId", type}, {"label", label}, {"fieldType", ft}, {"required", true}};
    if (!options.is_null()) args["options"] = options;
    return app.call("add_asset_field", args);
  };
  // Options on a text field are accepted and dropped, and the label is trimmed.
  EXPECT_TRUE(add(1, " Serial ", "text", json::array({"dropped"})).ok);
  // The same label on the same type gives the key serial_2; on type 2 the plain key is free again.
  EXPECT_TRUE(add(1, "Serial", "text", nullptr).ok);
  EXPECT_TRUE(add(2, "Serial", "text", nullptr).ok);
  EXPECT_TRUE(add(1, "Size", "select", json::array({" Small", "Medium ", ""})).ok);
  // An empty label is reported before an unknown type, type names are case sensitive, and an
  // unknown type id fails at the foreign key.
  EXPECT_EQ(add(1, "", "Bogus", nullptr).body, "Field name can't be empty.");
  EXPECT_EQ(add(1, "Size", "Text", nullptr).body, "Unknown field type 'Text'.");
  EXPECT_EQ(add(1, "Size", "select", nullptr).body, "A dropdown field needs at least one choice.");
  EXPECT_EQ(add(9, "Size", "text", nullptr).body, "database error: FOREIGN KEY constraint failed");

  // Fields come in the order they were added within each type, and select choices come back
  // untrimmed.
  EXPECT_EQ(app.call("list_asset_types").body,
            R"([{"id":2,"key":"b","label":"B","fields":[{"key":"serial","label":"Serial",)"
            R"("field_type":"text","options":null,"required":true}]},)"
            R"({"id":1,"key":"a","label":"A","fields":[{"key":"serial","label":"Serial",)"
            R"("field_type":"text","options":null,"required":true},{"key":"serial_2",)"
            R"("label":"Serial","field_type":"text","options":null,"required":true},)"
            R"({"key":"size","label":"Size","field_type":"select",)"
            R"("options":[" Small","Medium ",""],"required":true}]}])");
  EXPECT_EQ(text_of(app, "SELECT options FROM custom_field_defs WHERE key = 'size'"),
            R"([" Small","Medium ",""])");

  // The key, type and position stay; switching away from select drops the choices.
  EXPECT_EQ(app.ok("update_asset_field", {{"id", 4}, {"label", "Fit"}, {"fieldType", "text"},
                                          {"options", json::array({"x"})}, {"required", false}}),
            nullptr);
  // A label that is blank after trimming is refused on update too.
  EXPECT_EQ(app.err("update_asset_field", {{"id", 4}, {"label", " "}, {"fieldType", "text"},
                                           {"required", false}}),
            "Field name can't be empty.");
  std::string admin = app.call("list_asset_types_admin").body;
  // Type 1 reports in_use 0 because no item uses it.
  EXPECT_NE(admin.find(R"({"id":1,"key":"a","label":"A","active":true,"in_use":0,"fields":[)"),
            std::string::npos)
      << admin;
  // Field 4 keeps the key size after the update, but now reads as a text field with no choices and
  // not required.
  EXPECT_NE(admin.find(R"({"id":4,"key":"size","label":"Fit","field_type":"text",)"
                       R"("options":null,"required":false}]})"),
            std::string::npos)
      << admin;

  // Corrupt stored choices read back as null instead of failing the whole list.
  sql(app, "UPDATE custom_field_defs SET options = '[oops' WHERE id = 1");
  EXPECT_EQ(app.ok("list_asset_types")[1]["fields"][0]["options"], nullptr);
  EXPECT_EQ(app.ok("delete_asset_field", {{"id", 1}}), nullptr);
  // Type 1 had three fields, and deleting one leaves two.
  EXPECT_EQ(app.ok("list_asset_types")[1]["fields"].size(), 2u);
}

// ---- assets

TEST(Assets, FieldsStoredCompactWithSortedKeys) {
  TestApp app;
  app.sign_in_as(1, "technician");
  sql(app, "INSERT INTO customers (id, name) VALUES (1, 'A');"
           "INSERT INTO asset_types (id, key, label) VALUES (1, 'phone', 'Phone');");
  // Field values are stored compact, with object keys sorted at every depth. Null or a missing
  // member becomes an empty object, and JSON that is not an object is kept as sent.
  struct Case {
    const char* sent;  // the `fields` member as JSON text, "" for absent
    const char* stored;
  } cases[] = {
      {R"({"serial_number":"X1","brand":"Acme"})", R"({"brand":"Acme","serial_number":"X1"})"},
      {R"({"z":{"b":1,"a":[{"d":0,"c":0}]},"é":"ü"})",
       "{\"z\":{\"a\":[{\"c\":0,\"d\":0}],\"b\":1},\"\u00e9\":\"\u00fc\"}"},
      {"null", "{}"},
      {"", "{}"},
      {R"(["a", 1])", R"(["a",1])"},
      {R"("text")", R"("text")"},
      {"12", "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    json input = {{"customer_id", 1}, {"asset_type_id", 1}, {"name", "Phone"}};
    if (*c.sent) input["fields"] = json::parse(c.sent);
    json id = app.ok("create_asset", {{"input", input}});
    EXPECT_EQ(text_of(app, "SELECT fields FROM assets WHERE id = " + id.dump()), c.stored);
    json back = app.ok("get_asset", {{"id", id}});
    // get_asset gives the stored value back as JSON, not as text.
    EXPECT_EQ(back["fields"], json::parse(c.stored));
  }
}

TEST(Assets, ReadsAndRecords) {
  TestApp app;
  app.sign_in_as(1, "technician");
  // Item 2 holds unreadable fields, item 3 belongs to a deleted customer, and item 4 is
  // soft-deleted.
  sql(app, R"sql(
INSERT INTO customers (id, name, deleted_at) VALUES (1, 'A', NULL), (2, 'Gone', datetime('now'));
INSERT INTO asset_types (id, key, label, active) VALUES (1, 'watch', 'Watch', 0);
INSERT INTO assets (id, customer_id, asset_type_id, name, fields) VALUES
  (1, 1, 1, 'apple watch', '{"a":1}'),
  (2, 1, NULL, 'Zebra phone', 'not json'),
  (3, 2, NULL, 'Other', '{}');
INSERT INTO assets (id, customer_id, name, deleted_at) VALUES (4, 1, 'Old', datetime('now'));
)sql");
  // Item 4 is left out as deleted, the inactive type's label still shows, and the unreadable
  // fields of item 2 come back as null.
  EXPECT_EQ(app.call("list_customer_assets", {{"customerId", 1}}).body,
            R"([{"id":2,"customer_id":1,"asset_type_id":null,"asset_type_label":null,)"
            R"("name":"Zebra phone","fields":null},{"id":1,"customer_id":1,"asset_type_id":1,)"
            R"("asset_type_label":"Watch","name":"apple watch","fields":{"a":1}}])");
  EXPECT_EQ(app.ok("list_customer_assets", {{"customerId", 99}}), json::array());
  EXPECT_EQ(app.ok("get_asset", {{"id", 3}})["name"], "Other");  // customer deleted: still there
  EXPECT_EQ(app.ok("get_asset", {{"id", 4}}), nullptr);
  EXPECT_EQ(app.ok("get_asset", {{"id", 99}}), nullptr);

  // Array form; a deleted customer and an inactive type are accepted, an unknown one is not.
  EXPECT_TRUE(app.ok("create_asset", {{"input", json::array({2, 1, "", nullptr})}}).is_number());
  EXPECT_EQ(app.err("create_asset", {{"input", {{"customer_id", 0}, {"name", "x"}}}}),
            "database error: FOREIGN KEY constraint failed");
  EXPECT_EQ(app.err("create_asset", {{"input", {{"customer_id", 1}, {"asset_type_id", 5},
                                                {"name", "x"}}}}),
            "database error: FOREIGN KEY constraint failed");
  EXPECT_EQ(app.err("create_asset", {{"input", {{"name", "x"}}}}),
            "invalid args `input` for command `create_asset`: missing field `customer_id`");
  EXPECT_EQ(app.err("create_asset", {{"input", {{"customer_id", 1}}}}),
            "invalid args `input` for command `create_asset`: missing field `name`");
  // This is four seeded items plus the one array-form create; none of the refused creates wrote a
  // row.
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM assets"), 5);

  // With the customers permission switched off, all three item commands are refused.
  app.sign_in_as(1, "technician", {{"customers", false}});
  for (const auto& [cmd, args] : {std::pair<const char*, json>{"get_asset", {{"id", 1}}},
                                  {"list_customer_assets", {{"customerId", 1}}},
                                  {"create_asset", {{"input", {{"customer_id", 1}, {"name", "x"}}}}}})
    EXPECT_EQ(app.err(cmd, args), "You don't have access to customers.") << cmd;
  // Clearing the session brings up the sign-in refusal, and the count again shows that no refused
  // call wrote a row.
  app.state.session.clear();
  EXPECT_EQ(app.err("get_asset", {{"id", 1}}), "Not signed in.");
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM assets"), 5);
}

}  // namespace
