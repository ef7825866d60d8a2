// Service reminders: lists, the due-soon count and repeating reminders.
#include "repair_shop.hpp"

using corvane::json;
using corvane::test::RepairShop;

namespace {

// Test shop for reminders. add() books one for customer 1 and asset 1 (Jane Smith's iPhone 12) and
// returns -1 when the reply is not an integer id.
struct Reminders : RepairShop {
  // A reminder for Jane's phone; `extra` overrides members of the input.
  int64_t add(const std::string& due, json extra = json::object()) {
    json input = {{"customer_id", 1},
                  {"asset_id", 1},
                  {"title", "Battery check"},
                  {"note", "Bring charger"},
                  {"due_at", due}};
    input.update(extra);
    json id = ok("create_reminder", {{"input", input}});
    return id.is_number_integer() ? id.get<int64_t>() : -1;
  }
  // The engine's local date moved by a number of days, the reference every due date is read
  // against.
  std::string day(int offset) {
    // std::to_string(-9) gives "-9", so the modifier reads "-9 days", and a positive offset adds
    // days.
    return value("SELECT date('now', 'localtime', '" + std::to_string(offset) + " days')");
  }
  std::string rows() {
    // Every reminder row, deleted ones included, in id order as "due status months", with '-' for
    // no recurrence. ifnull turns the null group_concat of an empty table into "".
    return value(
        "SELECT ifnull(group_concat(due_at || ' ' || status || ' ' || "
        "ifnull(recurrence_months, '-'), ', '), '') FROM (SELECT * FROM service_reminders "
        "ORDER BY id)");
  }
};

// When marked done, a reminder with a positive recurrence adds one open successor, its due date
// moved forward that many months. A null, 0 or negative recurrence adds none.
TEST(Reminders, DoneRepeatsOnceFromTheDueDate) {
  struct Case {
    const char* due;
    json months;
    const char* rows_after;  // every reminder after marking done twice, by id
  } cases[] = {
      {"2025-06-15", nullptr, "2025-06-15 done -"},
      {"2025-06-15", 0, "2025-06-15 done 0"},
      {"2025-06-15", -3, "2025-06-15 done -3"},
      {"2025-06-15", 1, "2025-06-15 done 1, 2025-07-15 open 1"},
      {"2025-06-15", 6, "2025-06-15 done 6, 2025-12-15 open 6"},
      {"2025-12-15", 3, "2025-12-15 done 3, 2026-03-15 open 3"},
      {"2025-06-15", 12, "2025-06-15 done 12, 2026-06-15 open 12"},
      // A day missing from the target month rolls over into the next one.
      {"2025-01-31", 1, "2025-01-31 done 1, 2025-03-03 open 1"},
      {"2025-11-30", 3, "2025-11-30 done 3, 2026-03-02 open 3"},
      {"2024-02-29", 12, "2024-02-29 done 12, 2025-03-01 open 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.due) + " every " + c.months.dump());
    // A fresh shop per case, so rows() shows only this case's reminders.
    Reminders r;
    int64_t id = r.add(c.due, {{"recurrence_months", c.months}});
    r.ok("set_reminder_status", {{"id", id}, {"status", "done"}});
    // Marking a done reminder done again adds no second successor.
    r.ok("set_reminder_status", {{"id", id}, {"status", "done"}});
    EXPECT_EQ(r.rows(), c.rows_after);
  }

  // The successor copies the reminder's owner, item and texts.
  Reminders r;
  int64_t id = r.add("2025-06-15", {{"recurrence_months", 6}});
  r.ok("set_reminder_status", {{"id", id}, {"status", "done"}});
  // Only the successor is still open.
  json next = r.ok("list_open_reminders");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["customer_name"], "Jane Smith");
  EXPECT_EQ(next[0]["asset_name"], "iPhone 12");
  EXPECT_EQ(next[0]["title"], "Battery check");
  EXPECT_EQ(next[0]["note"], "Bring charger");
  // Dismissing repeats nothing; re-opening and finishing again repeats once more.
  r.ok("set_reminder_status", {{"id", next[0]["id"]}, {"status", "dismissed"}});
  // Re-opening and finishing the first reminder adds a second successor at 2025-12-15; dismissing
  // the first successor did not prevent it.
  r.ok("set_reminder_status", {{"id", id}, {"status", "open"}});
  r.ok("set_reminder_status", {{"id", id}, {"status", "done"}});
  EXPECT_EQ(r.rows(), "2025-06-15 done 6, 2025-12-15 dismissed 6, 2025-12-15 open 6");
}

// Marking done and creating the successor stand or fall together.
TEST(Reminders, FailedStatusChangeLeavesTheReminderAsItWas) {
  Reminders r;
  // "someday" is accepted on create. Moving it a month forward yields no date, so the successor's
  // due_at is null and the whole change is undone.
  int64_t bad_date = r.add("someday", {{"recurrence_months", 1}});
  EXPECT_EQ(r.err("set_reminder_status", {{"id", bad_date}, {"status", "done"}}),
            "database error: NOT NULL constraint failed: service_reminders.due_at");
  EXPECT_EQ(r.rows(), "someday open 1");
  // An unknown id with "done" fails, and a status outside the three allowed is refused by the
  // table's CHECK.
  EXPECT_EQ(r.err("set_reminder_status", {{"id", 999}, {"status", "done"}}),
            "database error: Query returned no rows");
  EXPECT_EQ(r.err("set_reminder_status", {{"id", bad_date}, {"status", "closed"}}),
            "database error: CHECK constraint failed: status IN ('open', 'done', 'dismissed')");
  EXPECT_EQ(r.rows(), "someday open 1");
  // Other statuses on an unknown id change nothing and report nothing.
  EXPECT_EQ(r.ok("set_reminder_status", {{"id", 999}, {"status", "dismissed"}}), nullptr);
}

TEST(Reminders, DueSoonCountAndOverdue) {
  Reminders r;
  // Due dates relative to the local date: 9 days past, today, 7 and 8 days ahead, a done one 9
  // days past, and a deleted one.
  int64_t overdue = r.add(r.day(-9));
  r.add(r.day(0));
  r.add(r.day(7));
  r.add(r.day(8));
  int64_t done = r.add(r.day(-9));
  r.ok("set_reminder_status", {{"id", done}, {"status", "done"}});
  int64_t deleted = r.add(r.day(-1));
  r.ok("delete_reminder", {{"id", deleted}});

  r.state.session.clear();  // the count needs nobody signed in
  // Counts -9, 0 and +7. The done and deleted reminders and the one 8 days ahead are left out.
  EXPECT_EQ(r.ok("reminders_due_count"), 3);
  r.sign_in_as(1, "owner");
  json open = r.ok("list_open_reminders");
  ASSERT_EQ(open.size(), 4u);
  std::vector<std::pair<std::string, bool>> got;
  // The open list comes earliest first, and only the past date reads overdue; today does not.
  for (const auto& o : open) got.emplace_back(o["due_at"], o["overdue"]);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{
                     {r.day(-9), true}, {r.day(0), false}, {r.day(7), false}, {r.day(8), false}}));
  EXPECT_EQ(open[0]["id"], overdue);
  // A done reminder with a past date reads overdue too; the page marks only open ones.
  json mine = r.ok("list_customer_reminders", {{"customerId", 1}});
  EXPECT_EQ(mine[0]["status"], "done");
  EXPECT_EQ(mine[0]["overdue"], true);
}

TEST(Reminders, Lists) {
  Reminders r;
  // More open reminders than the list shows: the earliest 200 come, earliest first.
  r.sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 205) "
      "INSERT INTO service_reminders (customer_id, title, due_at) "
      "SELECT 2, 'Service', date('2030-01-01', '-' || i || ' days') FROM n");
  json open = r.ok("list_open_reminders");
  ASSERT_EQ(open.size(), 200u);
  // The earliest 200 run from i = 205 (2029-06-10) to i = 6 (2029-12-26), so the five latest are
  // cut off.
  EXPECT_EQ(open.front()["due_at"], "2029-06-10");
  EXPECT_EQ(open.back()["due_at"], "2029-12-26");
  // These reminders have no asset, so the asset name is null.
  EXPECT_EQ(open.front()["asset_name"], nullptr);

  int64_t o = r.add("2025-01-01");
  int64_t d = r.add("2025-03-01");
  int64_t x = r.add("2025-02-01");
  r.ok("set_reminder_status", {{"id", d}, {"status", "done"}});
  r.ok("set_reminder_status", {{"id", x}, {"status", "dismissed"}});
  // The customer list includes done and dismissed reminders, here in the order x, d, o.
  json mine = r.ok("list_customer_reminders", {{"customerId", 1}});
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0]["id"], x);
  EXPECT_EQ(mine[1]["id"], d);
  EXPECT_EQ(mine[2]["id"], o);
  // The full row of the open reminder o, from its id to the null recurrence.
  EXPECT_EQ(mine[2].dump(),
            json::parse(R"({"id":)" + std::to_string(o) +
                        R"(,"customer_id":1,"customer_name":"Jane Smith","asset_name":"iPhone 12",
                        "title":"Battery check","note":"Bring charger","due_at":"2025-01-01",
                        "status":"open","overdue":true,"recurrence_months":null})")
                .dump());
}

TEST(Reminders, EditKeepsOwnerAndStatus) {
  Reminders r;
  int64_t id = r.add("2025-01-01");
  r.ok("set_reminder_status", {{"id", id}, {"status", "dismissed"}});
  // Customer and asset in the edit are not applied: the reminder stays with customer 1 and the
  // iPhone 12, and with its dismissed status.
  json edit = {{"customer_id", 2}, {"asset_id", 2},          {"title", "Annual service"},
               {"note", nullptr},  {"due_at", "2026-01-01"}, {"recurrence_months", 12}};
  EXPECT_EQ(r.ok("update_reminder", {{"id", id}, {"input", edit}}), nullptr);
  json mine = r.ok("list_customer_reminders", {{"customerId", 1}});
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["title"], "Annual service");
  // A null note clears the old note.
  EXPECT_EQ(mine[0]["note"], nullptr);
  EXPECT_EQ(mine[0]["asset_name"], "iPhone 12");
  EXPECT_EQ(mine[0]["status"], "dismissed");
  EXPECT_EQ(mine[0]["recurrence_months"], 12);

  EXPECT_EQ(r.err("create_reminder",
                  {{"input", {{"customer_id", 999}, {"title", "t"}, {"due_at", "2025-01-01"}}}}),
            "database error: FOREIGN KEY constraint failed");
  EXPECT_EQ(r.err("create_reminder", {{"input", {{"title", "t"}}}}),
            "invalid args `input` for command `create_reminder`: missing field `due_at`");
  // Neither refused create added a row.
  EXPECT_EQ(r.count("service_reminders"), 1);
}

TEST(Reminders, AccessRules) {
  Reminders r;
  int64_t id = r.add("2025-01-01");
  const std::string no_customers = "You don't have access to customers.";
  // The delete cases run in order; the last one succeeds and deletes the reminder.
  RepairShop::AccessCase cases[] = {
      {nullptr, {}, "list_open_reminders", json::object(), "Not signed in."},
      {"manager",
       {{"customers", false}},
       "list_customer_reminders",
       {{"customerId", 1}},
       no_customers},
      {"manager", {{"customers", false}}, "delete_reminder", {{"id", id}}, no_customers},
      {"technician",
       {{"action.delete", false}},
       "delete_reminder",
       {{"id", id}},
       "You're not allowed to do that \u2014 ask an owner."},
      // Reminders have no area of their own: the appointments area does not reach them.
      {"technician", {{"appointments", false}}, "delete_reminder", {{"id", id}}, ""},
  };
  for (const auto& c : cases) r.expect_access(c);
  EXPECT_EQ(r.count("service_reminders"), 1);
  // The delete only sets deleted_at; the row stays.
  EXPECT_EQ(r.value("SELECT deleted_at IS NOT NULL FROM service_reminders"), "1");
  r.sign_in_as(1, "owner");
  // The deleted reminder no longer shows in the open list.
  EXPECT_EQ(r.ok("list_open_reminders").size(), 0u);
}

}  // namespace
