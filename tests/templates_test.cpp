// Job templates.
#include "sales_support.hpp"

using corvane::json;
using corvane::test::Counter;

namespace {

// A template input: name, optional note and line items.
json tpl(const std::string& name, json items, json note = nullptr) {
  return {{"name", name}, {"note", note}, {"items", std::move(items)}};
}

TEST(Templates, ListedByNameWithUnroundedTotals) {
  Counter shop;
  EXPECT_EQ(shop.ok("list_templates"), json::array());
  int64_t screen = shop.ok("create_template",
                           {{"input", tpl("screen swap", {Counter::line(1, "Screen", 1, 2.125),
                                                          Counter::line({}, "Labour", 2, 30)},
                                          "Front")}})
                       .get<int64_t>();
  // Names are kept as given, with leading and trailing spaces.
  int64_t empty = shop.ok("create_template", {{"input", tpl(" Empty ", json::array())}}).get<int64_t>();
  shop.ok("create_template", {{"input", tpl("Odd", {Counter::line({}, "Free", 0, -1)})}});
  json list = shop.ok("list_templates");
  ASSERT_EQ(list.size(), 3u);
  // Binary order: the leading blank, then upper case, then lower case.
  EXPECT_EQ(list[0], json::parse(R"({"id":)" + std::to_string(empty) +
                                 R"(,"name":" Empty ","note":null,"item_count":0,"total":0.0})"));
  EXPECT_EQ(list[1]["name"], "Odd");
  // The total is unrounded: 1 × 2.125 + 2 × 30 = 62.125.
  EXPECT_EQ(list[2]["total"], 62.125);
  EXPECT_EQ(list[2]["item_count"], 2);

  json t = shop.ok("get_template", {{"id", screen}});
  EXPECT_EQ(t["note"], "Front");
  EXPECT_EQ(t["items"][0], Counter::line(1, "Screen", 1, 2.125));
  EXPECT_EQ(shop.ok("get_template", {{"id", empty}})["items"], json::array());

  shop.ok("update_template",
          {{"id", screen}, {"input", tpl("Screen swap", {Counter::line({}, "B", 1, 1),
                                                         Counter::line({}, "A", 1, 1)})}});
  // Updating replaces the lines and numbers sort_order from 0 in input order, so B gets 0 and A
  // gets 1.
  EXPECT_EQ(shop.value("SELECT group_concat(description || sort_order, ' ') FROM "
                       "(SELECT * FROM job_template_items WHERE template_id = " +
                       std::to_string(screen) + " ORDER BY id)"),
            "B0 A1");
  shop.ok("delete_template", {{"id", screen}});
  // A deleted template reads as null rather than as an error.
  EXPECT_EQ(shop.ok("get_template", {{"id", screen}}), nullptr);
  EXPECT_EQ(shop.ok("list_templates").size(), 2u);

  // The picker reads without a session; only the owner changes templates.
  shop.state.session.clear();
  EXPECT_EQ(shop.ok("list_templates").size(), 2u);
  EXPECT_EQ(shop.ok("get_template", {{"id", empty}})["name"], " Empty ");
  shop.sign_in_as(2, "manager");
  for (const char* cmd : {"create_template", "update_template", "delete_template"}) {
    SCOPED_TRACE(cmd);
    // The manager is refused the same way for all three commands before any argument is used.
    EXPECT_EQ(shop.err(cmd, {{"id", empty}, {"input", tpl("X", json::array())}}),
              "This action requires an Owner sign-in.");
  }
}

// A bad line part-way through leaves the template exactly as it was.
TEST(Templates, BadLineChangesNothing) {
  Counter shop;
  // The second line refers to product 99, which doesn't exist, so its insert fails after the first
  // line has been written.
  json bad = tpl("New", {Counter::line({}, "Fine", 1, 1), Counter::line(99, "Ghost", 1, 1)});
  const std::string kFk = "database error: FOREIGN KEY constraint failed";
  EXPECT_EQ(shop.err("create_template", {{"input", bad}}), kFk);
  // Create rolls back as a whole: neither the template nor its first line remains.
  EXPECT_EQ(shop.count("job_templates"), 0);
  EXPECT_EQ(shop.count("job_template_items"), 0);

  int64_t id = shop.ok("create_template", {{"input", tpl("Old", {Counter::line({}, "Kept", 1, 5)})}})
                   .get<int64_t>();
  json before = shop.ok("get_template", {{"id", id}});
  EXPECT_EQ(shop.err("update_template", {{"id", id}, {"input", bad}}), kFk);
  // The failed update leaves the name, note and old lines exactly as they were.
  EXPECT_EQ(shop.ok("get_template", {{"id", id}}), before);
  // An unknown id with no lines changes nothing and succeeds.
  shop.ok("update_template", {{"id", 77}, {"input", tpl("Nobody", json::array())}});
  EXPECT_EQ(shop.count("job_templates"), 1);
}

}  // namespace
