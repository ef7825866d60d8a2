// Ticket lists, the ticket detail, statuses and dashboard counts.
#include "repair_shop.hpp"

using corvane::json;
using corvane::test::RepairShop;

namespace {

// Collects each element's "number" in reply order, so one vector comparison checks both which
// tickets came back and their order.
std::vector<int64_t> numbers(const json& list) {
  std::vector<int64_t> out;
  for (const auto& t : list) out.push_back(t["number"].get<int64_t>());
  return out;
}

// Tickets 1001 … 1006 created a minute apart (1006 newest), in different statuses and for
// different customers; 11001 and 21001 share the digits of 1001.
struct ListShop : RepairShop {
  // Ticket 7 is inserted and then soft-deleted in the same script, so every list below can show
  // that deleted tickets stay out. Tickets 3 to 5 have no item and ticket 4 has no fault, which
  // covers NULL joins. Times one minute apart give a newest-first order with no ties.
  ListShop() {
    sql(R"sql(
      INSERT INTO tickets (id, number, customer_id, asset_id, status_key, reported_fault,
                           assigned_employee_id, created_at) VALUES
        (1, 1001, 1, 1, 'intake', 'Cracked screen', 2, '2024-03-01 10:00:00'),
        (2, 1002, 2, 2, 'ready', 'Will not boot', NULL, '2024-03-01 10:01:00'),
        (3, 1003, 2, NULL, 'completed', 'Battery 50%', NULL, '2024-03-01 10:02:00'),
        (4, 1004, 1, NULL, 'cancelled', NULL, NULL, '2024-03-01 10:03:00'),
        (5, 11001, 2, NULL, 'in_progress', 'Hinge', NULL, '2024-03-01 10:04:00'),
        (6, 21001, 1, 1, 'ready', 'Speaker', NULL, '2024-03-01 10:05:00'),
        (7, 1007, 1, 1, 'intake', 'Deleted one', NULL, '2024-03-01 10:06:00');
      UPDATE tickets SET deleted_at = datetime('now') WHERE id = 7;
    )sql");
  }
  // Passes filter and search exactly as given, including null, so the cases can tell an absent
  // value from an empty string. ok() makes an error reply fail the test.
  std::vector<int64_t> list(json filter, json search) {
    return numbers(ok("list_tickets", {{"filter", filter}, {"search", search}}));
  }
};

TEST(TicketLists, FilterAndSearch) {
  ListShop shop;
  using V = std::vector<int64_t>;
  // Newest first by created_at. 1007 never appears because it is deleted.
  const V all = {21001, 11001, 1004, 1003, 1002, 1001};
  // The filter cases show that "active" drops completed and cancelled tickets. The search cases
  // show that the text is a LIKE pattern. "0%" matches all six tickets because every live number
  // contains a 0. In "Sm_th" the underscore stands for any one letter. The quoted DROP text
  // matches nothing, and later rows still find tickets, so the table survives.
  struct Case {
    json filter;
    json search;
    V expected;
  } cases[] = {
      {nullptr, nullptr, all},
      {"", nullptr, all},
      {"all", nullptr, all},
      {"active", nullptr, {21001, 11001, 1002, 1001}},
      {"ready", nullptr, {21001, 1002}},
      {"Active", nullptr, {}},  // exact words only
      {"no_such", nullptr, {}},
      {nullptr, "  1001  ", {21001, 11001, 1001}},  // number as text, trimmed, by substring
      {nullptr, "smith", {21001, 1004, 1001}},      // customer, any case
      {nullptr, "LAPTOP", {1002}},                  // item name
      {nullptr, "boot", {1002}},                    // fault
      {nullptr, " \t ", all},                       // white space only searches nothing
      {nullptr, "%", all},                          // the user's % is a wildcard
      {nullptr, "0%", {21001, 11001, 1004, 1003, 1002, 1001}},
      {nullptr, "Sm_th", {21001, 1004, 1001}},
      {nullptr, "'; DROP TABLE tickets; --", {}},
      {"active", "smith", {21001, 1001}},  // filter and search together
      {"ready", "1001", {21001}},
      {"all", "deleted", {}},
  };
  // The trace labels each failure with the dumped filter and search, for example null "  1001  ",
  // so a failing row is easy to find.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter.dump() + " " + c.search.dump());
    EXPECT_EQ(shop.list(c.filter, c.search), c.expected);
  }
}

// Compares the raw body text, so key order, the null promised_at and the technician's name from
// employee 2 are all fixed.
TEST(TicketLists, ListItemShape) {
  ListShop shop;
  auto r = shop.call("list_tickets", {{"search", "1001"}, {"filter", "intake"}});
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, R"([{"id":1,"number":1001,"customer_id":1,"customer_name":"Jane Smith",)"
                    R"("asset_name":"iPhone 12","status_key":"intake","status_label":"Intake",)"
                    R"("status_color":"primary","priority":"normal","promised_at":null,)"
                    R"("assigned_name":"Tom Tech","created_at":"2024-03-01 10:00:00"}])");
}

// Row i gets number 2000+i at i minutes before midnight. 2001 is therefore newest and 2301 oldest.
// Ids rise while times fall, so an order by id would put 2301 first.
TEST(TicketLists, AtMostThreeHundredNewest) {
  RepairShop shop;
  // 301 tickets, ids in the opposite order of their times so the order must come from
  // created_at.
  shop.sql(R"sql(
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 301)
    INSERT INTO tickets (number, customer_id, status_key, created_at)
    SELECT 2000 + i, 1, 'intake', datetime('2024-01-01', '-' || i || ' minutes') FROM n;
  )sql");
  // Without a filter or search the list is capped at 300, so the oldest ticket, 2301, is dropped
  // and 2300 is the last one kept.
  auto list = numbers(shop.ok("list_tickets"));
  ASSERT_EQ(list.size(), 300u);
  EXPECT_EQ(list.front(), 2001);
  EXPECT_EQ(list.back(), 2300);
}

// Every customer and asset is deleted, along with employee 2, yet ticket 1001 still lists with all
// three names filled in.
TEST(TicketLists, DeletedRecordsAroundALiveTicket) {
  ListShop shop;
  // A deleted customer, item or technician does not hide a live ticket.
  shop.sql(
      "UPDATE customers SET deleted_at = datetime('now'); "
      "UPDATE assets SET deleted_at = datetime('now'); "
      "UPDATE employees SET deleted_at = datetime('now') WHERE id = 2;");
  // "Cracked" matches only ticket 1001's reported fault.
  json list = shop.ok("list_tickets", {{"search", "Cracked"}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["customer_name"], "Jane Smith");
  EXPECT_EQ(list[0]["asset_name"], "iPhone 12");
  EXPECT_EQ(list[0]["assigned_name"], "Tom Tech");
  // Searching by a deleted customer's or item's name still finds their tickets.
  EXPECT_EQ(numbers(shop.ok("list_tickets", {{"search", "smith"}})),
            (std::vector<int64_t>{21001, 1004, 1001}));
  EXPECT_EQ(numbers(shop.ok("list_tickets", {{"search", "laptop"}})),
            (std::vector<int64_t>{1002}));
}

// Sorted by number, highest first, with closed tickets 1004 and 1003 kept. An unknown customer
// gets an empty array, not an error.
TEST(TicketLists, CustomerTicketsByNumberIncludingClosed) {
  ListShop shop;
  EXPECT_EQ(numbers(shop.ok("list_customer_tickets", {{"customerId", 1}})),
            (std::vector<int64_t>{21001, 1004, 1001}));
  EXPECT_EQ(numbers(shop.ok("list_customer_tickets", {{"customerId", 2}})),
            (std::vector<int64_t>{11001, 1003, 1002}));
  EXPECT_EQ(shop.ok("list_customer_tickets", {{"customerId", 99}}), json::array());
}

TEST(TicketDetail, ItemFieldsAndContact) {
  ListShop shop;
  json t = shop.ok("get_ticket", {{"id", 1}});
  EXPECT_EQ(t["customer_phone"], "555-0101");
  EXPECT_EQ(t["customer_email"], "jane@example.com");
  EXPECT_EQ(t["asset_id"], 1);
  EXPECT_EQ(t["asset_name"], "iPhone 12");
  EXPECT_EQ(t["asset_type_label"], "Phone");
  // The item's stored fields come back as a JSON object, not as text.
  EXPECT_EQ(t["asset_fields"], (json{{"colour", "blue"}, {"imei", "3519"}}));
  EXPECT_EQ(t["assigned_employee_id"], 2);
  EXPECT_EQ(t["assigned_name"], "Tom Tech");
  // The record's fields, in order, and nothing of the ticket's bookkeeping.
  std::vector<std::string> keys;
  // The body is parsed again as corvane::ojson so the keys can be walked in the order the reply
  // wrote them.
  auto r = shop.call("get_ticket", {{"id", 1}});
  corvane::ojson reply = corvane::ojson::parse(r.body);
  for (auto it = reply.begin(); it != reply.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id",
                                            "number",
                                            "status_key",
                                            "status_label",
                                            "status_color",
                                            "priority",
                                            "reported_fault",
                                            "diagnosis",
                                            "promised_at",
                                            "created_at",
                                            "closed_at",
                                            "customer_id",
                                            "customer_name",
                                            "customer_phone",
                                            "customer_email",
                                            "asset_id",
                                            "asset_name",
                                            "asset_type_label",
                                            "asset_fields",
                                            "assigned_employee_id",
                                            "assigned_name",
                                            "events"}));

  // Ticket 2's item has no type and fields that do not parse. Both come back null instead of
  // failing the request. Customer 2 has no phone.
  json broken = shop.ok("get_ticket", {{"id", 2}});  // item without type, fields not JSON
  EXPECT_EQ(broken["asset_name"], "Old laptop");
  EXPECT_EQ(broken["asset_type_label"], nullptr);
  EXPECT_EQ(broken["asset_fields"], nullptr);
  EXPECT_EQ(broken["customer_phone"], nullptr);

  // Ticket 3 has no item and no technician, so every field from those joins is null.
  json bare = shop.ok("get_ticket", {{"id", 3}});  // no item
  for (const char* k : {"asset_id", "asset_name", "asset_type_label", "asset_fields",
                        "assigned_employee_id", "assigned_name"}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(bare[k], nullptr);
  }
  // A deleted id and an unknown id both give a null reply, not an error.
  EXPECT_EQ(shop.ok("get_ticket", {{"id", 7}}), nullptr);  // deleted
  EXPECT_EQ(shop.ok("get_ticket", {{"id", 99}}), nullptr);
}

// Events 11 and 12 share a time, and their ids decide the order. Event 13 belongs to ticket 2 and
// is left out. Ticket 1 was inserted by SQL, so it has no 'created' event.
TEST(TicketDetail, TimelineOldestFirstTiesInWrittenOrder) {
  ListShop shop;
  shop.sql(R"sql(
    INSERT INTO ticket_events (id, ticket_id, employee_id, kind, note, created_at) VALUES
      (10, 1, 2,    'note', 'third',  '2024-03-01 12:00:00'),
      (11, 1, NULL, 'note', 'first',  '2024-03-01 11:00:00'),
      (12, 1, 1,    'note', 'second', '2024-03-01 11:00:00'),
      (13, 2, 1,    'note', 'other ticket', '2024-03-01 11:00:00');
  )sql");
  json events = shop.ok("get_ticket", {{"id", 1}})["events"];
  ASSERT_EQ(events.size(), 3u);
  // A note event has null from and to statuses. Its NULL employee_id gives a null employee_name.
  EXPECT_EQ(events[0], (json{{"kind", "note"},
                             {"from_status", nullptr},
                             {"to_status", nullptr},
                             {"note", "first"},
                             {"employee_name", nullptr},
                             {"created_at", "2024-03-01 11:00:00"}}));
  EXPECT_EQ(events[1]["note"], "second");
  EXPECT_EQ(events[1]["employee_name"], "Olive Owner");
  EXPECT_EQ(events[2]["note"], "third");
}

// The session is cleared, so the statuses are readable without signing in.
TEST(TicketLists, StatusesInWorkflowOrder) {
  RepairShop shop;
  shop.state.session.clear();
  auto r = shop.call("list_ticket_statuses");
  ASSERT_TRUE(r.ok) << r.body;
  json list = json::parse(r.body);
  std::vector<std::string> keys;
  for (const auto& s : list) keys.push_back(s["key"]);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"intake", "diagnosing", "awaiting_approval", "awaiting_parts",
                                      "in_progress", "ready", "completed", "cancelled"}));
  // Takes the text up to the first '}' so the first object's raw key order is checked.
  EXPECT_EQ(r.body.substr(0, r.body.find('}') + 1),
            R"([{"key":"intake","label":"Intake","is_initial":true,"is_ready":false,)"
            R"("is_terminal":false,"color":"primary"})");
  // Index 5 is "ready" and index 7 is "cancelled" in the workflow order above.
  EXPECT_EQ(list[5]["is_ready"], true);
  EXPECT_EQ(list[7]["is_terminal"], true);
}

// A shop with no tickets still reports both counts as 0, and the session is cleared to show no
// sign-in is needed.
TEST(TicketLists, DashboardCounts) {
  RepairShop fresh;
  fresh.state.session.clear();
  EXPECT_EQ(fresh.ok("dashboard_counts"), (json{{"open", 0}, {"ready", 0}}));

  ListShop shop;
  shop.state.session.clear();
  // Live: 1001 intake, 1002 ready, 11001 in progress, 21001 ready; the deleted 1007 and the
  // closed ones do not count.
  auto r = shop.call("dashboard_counts");
  // open is 4 (intake, ready, in progress, ready). ready is 2 (1002 and 21001).
  EXPECT_EQ(r.body, R"({"open":4,"ready":2})");
}

}  // namespace
