/*
 * Drives the customer commands through TestApp the way the page would, then checks both the JSON
 * replies and the raw tables behind them. Each test builds a fresh app, seeds rows with raw SQL,
 * signs in with a role, and calls commands with ok, err or call. SQL counts after each call show
 * that refused or failed calls leave customers, tickets and the audit log untouched. Table-driven
 * tests keep their cases in small structs and trace each case, so a failure names the case that
 * broke.
 */
#include <map>
#include <sstream>

#include "customers_support.hpp"

using corvane::json;
using corvane::test::count;
using corvane::test::sign_in_owner;
using corvane::test::sql;
using corvane::test::TestApp;
using corvane::test::text_of;

namespace {

// Reduces a list_customers reply to its ids in reply order, so the expected vectors check ordering
// as well as membership.
std::vector<int64_t> ids_of(const json& list) {
  std::vector<int64_t> ids;
  for (const auto& c : list) ids.push_back(c["id"].get<int64_t>());
  return ids;
}

// Stored so that binary order (upper case before lower case, "É" last) differs from the ids.
const char* kSearchCustomers = R"sql(
INSERT INTO customers (id, name, phone, email) VALUES
  (1, 'Anna Smith', '(04) 555-12', 'anna@example.com'),
  (2, 'SMITH Bob', '04/555 12', NULL),
  (3, 'Émile Zola', NULL, 'emile@zola.fr'),
  (4, 'carl', '+61 4.12.34', 'c_l@x.org'),
  (5, 'Dora 100%', NULL, NULL),
  (6, 'Smith Gone', '555', 'gone@example.com'),
  (7, 'Flat', '222', '');
UPDATE customers SET deleted_at = datetime('now') WHERE id = 6;
)sql";

// One search: a label for the trace, the query value to send, and the ids expected in exactly that
// order.
struct SearchCase {
  const char* what;
  json query;  // null: the key is absent
  std::vector<int64_t> ids;
};

TEST(CustomerSearch, MatchesNamePhoneEmailAndDigits) {
  TestApp app;
  sql(app, kSearchCustomers);
  // A technician may search; only live customers are listed, and the soft-deleted customer 6 never
  // appears.
  app.sign_in_as(1, "technician");
  // Binary name order gives 'Anna Smith' (1), 'Dora 100%' (5), 'Flat' (7), 'SMITH Bob' (2), then
  // lower-case 'carl' (4), then 'Émile Zola' (3), whose first byte sorts above ASCII. A query
  // holding a digit matches phones by digits alone, so "Flat 2" finds every phone with a 2. The
  // single space keeps 'carl' only through the spaces in its stored phone and drops 'Flat', which
  // has no space anywhere.
  const SearchCase cases[] = {
      {"empty lists every live customer by binary name order", "", {1, 5, 7, 2, 4, 3}},
      {"absent query", nullptr, {1, 5, 7, 2, 4, 3}},
      {"ASCII letters fold", "smith", {1, 2}},
      {"e-mail, case folded", "ANNA@EXAMPLE", {1}},
      {"non-ASCII letters do not fold", "émile", {}},
      {"digits typed with spaces match punctuated phone", "04 555 12", {1}},
      {"stored punctuation removed for digits", "555-12", {1, 2}},
      {"typed plus and dots", "+61 4.12", {4}},
      {"letters and a digit: every phone with the digit", "Flat 2", {1, 7, 2, 4}},
      {"percent is a wildcard", "%", {1, 5, 7, 2, 4, 3}},
      {"underscore is a wildcard", "c_rl", {4}},
      {"percent typed after digits", "100%", {5}},
      {"one space", " ", {1, 5, 2, 4, 3}},
      {"trailing space counts", "smith ", {2}},
      {"deleted customers are hidden", "Gone", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json args = json::object();
    // An empty string and an absent key are different inputs here, so the key is left out only
    // when the case holds null.
    if (!c.query.is_null()) args["query"] = c.query;
    EXPECT_EQ(ids_of(app.ok("list_customers", args)), c.ids);
  }
  // An explicit null query behaves like no query and lists all six live customers.
  EXPECT_EQ(app.ok("list_customers", {{"query", nullptr}}).size(), 6u);
}

TEST(CustomerSearch, AtMostTwoHundred) {
  TestApp app;
  // Inserts 201 customers named C001 to C201, with printf zero-padding the number to three digits.
  sql(app, R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 201)
INSERT INTO customers (name) SELECT printf('C%03d', i) FROM n;
)sql");
  app.sign_in_as(1, "owner");
  json all = app.ok("list_customers");
  // The reply stops at 200 and, being ordered by name, ends at C200: the cap drops the last name,
  // not an arbitrary row.
  ASSERT_EQ(all.size(), 200u);
  EXPECT_EQ(all.back()["name"], "C200");
}

TEST(Customers, CreateGetUpdateKeepTextsAsSent) {
  TestApp app;
  app.sign_in_as(1, "cashier");
  // A name of two spaces and an empty phone are stored unchanged, not trimmed or turned into null;
  // fields that were not sent come back as null.
  json id = app.ok("create_customer", {{"input", {{"name", "  "}, {"phone", ""}}}});
  EXPECT_EQ(app.call("get_customer", {{"id", id}}).body,
            R"({"id":1,"name":"  ","phone":"","email":null,"address":null,"notes":null})");

  // The array form carries the same five values in order.
  json id2 = app.ok("create_customer",
                    {{"input", json::array({"Bea", "0400", "b@x", "1 Road", "VIP"})}});
  // An update replaces all five fields: only the name is sent, so the phone, e-mail, address and
  // notes given in the array form all become null.
  EXPECT_EQ(app.ok("update_customer", {{"id", id2}, {"input", {{"name", "Bea K"}}}}), nullptr);
  EXPECT_EQ(app.call("get_customer", {{"id", id2}}).body,
            R"({"id":2,"name":"Bea K","phone":null,"email":null,"address":null,"notes":null})");

  // Updating an unknown id succeeds with null and creates nothing; getting it returns null rather
  // than an error, and the count of 2 confirms no row was added.
  EXPECT_EQ(app.ok("update_customer", {{"id", 99}, {"input", {{"name", "X"}}}}), nullptr);
  EXPECT_EQ(app.ok("get_customer", {{"id", 99}}), nullptr);
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM customers"), 2);
}

struct AccessCase {
  const char* role;  // null: nobody signed in
  json permissions;
  const char* cmd;
  json args;
  const char* error;
};

TEST(Customers, AccessAndArgumentErrors) {
  const char* area = "You don't have access to customers.";
  const char* action = "You're not allowed to do that \u2014 ask an owner.";
  const json no_area = {{"customers", false}};
  const json no_delete = {{"action.delete", false}};
  const json merge_same = {{"targetId", 2}, {"sourceId", 2}};
  // A manager with the customers area switched off is refused every command with the area message,
  // while an owner with the same map gets past it to the same-id refusal. A technician with
  // action.delete off is refused merging as well as deleting.
  const AccessCase cases[] = {
      {nullptr, {}, "list_customers", {}, "Not signed in."},
      {nullptr, {}, "get_customer", {{"id", 1}}, "Not signed in."},
      {"manager", no_area, "list_customers", {}, area},
      {"manager", no_area, "create_customer", {{"input", {{"name", "A"}}}}, area},
      {"manager", no_area, "update_customer", {{"id", 1}, {"input", {{"name", "A"}}}}, area},
      {"manager", no_area, "delete_customer", {{"id", 1}}, area},
      {"manager", no_area, "merge_customers", merge_same, area},
      {"technician", no_delete, "delete_customer", {{"id", 1}}, action},
      {"technician", no_delete, "merge_customers", merge_same, action},
      {"owner", no_area, "merge_customers", merge_same, "Choose two different customers to merge."},
      // argument errors come first, even for a caller who would be refused
      {nullptr, {}, "create_customer", {{"input", json::object()}},
       "invalid args `input` for command `create_customer`: missing field `name`"},
      {nullptr, {}, "create_customer", {{"input", {{"name", 5}}}},
       "invalid args `input` for command `create_customer`: invalid type: integer `5`, expected "
       "a string"},
      {nullptr, {}, "create_customer", {{"input", json::array({"A", nullptr})}},
       "invalid args `input` for command `create_customer`: invalid length 2, expected struct "
       "CustomerInput with 5 elements"},
      {nullptr, {}, "merge_customers", {{"targetId", 1}},
       "command merge_customers missing required key sourceId"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.role ? c.role : "nobody") + " " + c.cmd + " " + c.args.dump());
    // A fresh app per case, seeded with one live customer, so no case can see what an earlier one
    // changed.
    TestApp app;
    sql(app, "INSERT INTO customers (id, name) VALUES (1, 'A')");
    if (c.role) app.sign_in_as(1, c.role, c.permissions);
    EXPECT_EQ(app.err(c.cmd, c.args), c.error);
    // Whatever the refusal, the one customer is still there and still live, and no audit entry was
    // written.
    EXPECT_EQ(count(app, "SELECT COUNT(*) FROM customers"), 1);
    EXPECT_EQ(count(app, "SELECT COUNT(*) FROM customers WHERE deleted_at IS NULL"), 1);
    EXPECT_EQ(count(app, "SELECT COUNT(*) FROM audit_log"), 0);
  }
}

struct DeleteCase {
  // Words separated by spaces; an empty string means the customer has no tickets.
  const char* tickets;  // status keys, "-" prefix for a deleted ticket
  bool blocked;
};

TEST(Customers, DeleteRefusedOnlyWithOpenRepairs) {
  // Only a live ticket in a status other than completed or cancelled blocks the delete. Deleted
  // tickets never block, even in intake or ready, and one open ticket among closed ones is enough.
  const DeleteCase cases[] = {
      {"", false},
      {"completed cancelled", false},
      {"-intake -ready", false},
      {"completed intake", true},
      {"ready", true},
      {"awaiting_parts", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tickets);
    TestApp app;
    sign_in_owner(app);
    sql(app, "INSERT INTO customers (id, name) VALUES (1, 'A')");
    std::istringstream words(c.tickets);
    std::string w;
    // Each word becomes one ticket, numbered upward from 1001; "-ready" becomes a ticket in status
    // ready with deleted_at set.
    for (int n = 1001; words >> w; ++n) {
      bool deleted = w[0] == '-';
      std::string key = deleted ? w.substr(1) : w;
      sql(app, "INSERT INTO tickets (number, customer_id, status_key, deleted_at) VALUES (" +
                   std::to_string(n) + ", 1, '" + key + "', " +
                   (deleted ? "datetime('now')" : "NULL") + ")");
    }
    if (c.blocked) {
      EXPECT_EQ(app.err("delete_customer", {{"id", 1}}),
                "This customer has open repairs \u2014 close or reassign them first.");
      EXPECT_EQ(app.ok("get_customer", {{"id", 1}})["name"], "A");
      EXPECT_EQ(count(app, "SELECT COUNT(*) FROM audit_log"), 0);
    } else {
      EXPECT_EQ(app.ok("delete_customer", {{"id", 1}}), nullptr);
      EXPECT_EQ(app.ok("get_customer", {{"id", 1}}), nullptr);
      EXPECT_EQ(app.ok("list_customers").size(), 0u);
      EXPECT_EQ(count(app, "SELECT COUNT(*) FROM customers"), 1);  // kept, softly deleted
      // The audit entry carries an empty detail and names the actor from the employees row that
      // sign_in_owner inserts.
      EXPECT_EQ(count(app, "SELECT COUNT(*) FROM audit_log WHERE action = 'delete_customer' AND "
                           "entity = 'customer' AND entity_id = '1' AND detail = '' AND "
                           "actor_name = 'Olga'"),
                1);
    }
  }
}

TEST(Customers, DeleteOfUnknownIdStillAudited) {
  TestApp app;
  sign_in_owner(app);
  // Deleting an id that does not exist still succeeds and writes an audit entry for that id.
  EXPECT_EQ(app.ok("delete_customer", {{"id", 42}}), nullptr);
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM audit_log WHERE entity_id = '42'"), 1);
}

// Customers 1 to 7; customer 7 (the duplicate) owns a row in each of the seven tables, a
// deleted ticket and a deleted asset among them, and customer 5 owns rows that stay.
const char* kMergeFixture = R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 7)
INSERT INTO customers (id, name, phone) SELECT i, 'Customer ' || i, '0' || i FROM n;
INSERT INTO assets (customer_id, name) VALUES (7, 'Phone'), (5, 'Other');
INSERT INTO assets (customer_id, name, deleted_at) VALUES (7, 'Old', datetime('now'));
INSERT INTO tickets (number, customer_id, status_key) VALUES (1001, 7, 'intake'), (1002, 5, 'intake');
INSERT INTO tickets (number, customer_id, status_key, deleted_at)
  VALUES (1003, 7, 'completed', datetime('now'));
INSERT INTO sales (number, customer_id) VALUES (1001, 7), (1002, 5);
INSERT INTO appointments (customer_id, title, start_at, end_at)
  VALUES (7, 'Fit', '2026-01-01 10:00', '2026-01-01 11:00');
INSERT INTO documents (kind, number, customer_id) VALUES ('quote', 1001, 7), ('invoice', 1001, 7);
INSERT INTO service_reminders (customer_id, title, due_at) VALUES (7, 'Service', '2026-06-01');
INSERT INTO messages (customer_id, channel, recipient, body) VALUES (7, 'sms', '07', 'Hi');
UPDATE assets SET updated_at = '2000-01-01 00:00:00';
UPDATE customers SET updated_at = '2000-01-01 00:00:00';
)sql";

// The seven tables whose customer_id the merge rewrites; the failure test puts its blocking
// trigger on messages, the last of them.
const char* kTables[] = {"assets",    "tickets",           "sales",   "appointments",
                         "documents", "service_reminders", "messages"};

TEST(CustomerMerge, MovesEveryRowAndDeletesTheSource) {
  TestApp app;
  sign_in_owner(app);
  sql(app, kMergeFixture);
  std::map<std::string, int64_t> before;
  for (const char* t : kTables)
    before[t] = count(app, std::string("SELECT COUNT(*) FROM ") + t + " WHERE customer_id = 7");

  // Customer 7 is merged into customer 3, which owned no rows before.
  EXPECT_EQ(app.ok("merge_customers", {{"targetId", 3}, {"sourceId", 7}}), nullptr);

  for (const char* t : kTables) {
    SCOPED_TRACE(t);
    // Each table held at least one row for customer 7, so every table's move is exercised; the
    // counts ignore deleted_at, so deleted rows must move too.
    EXPECT_GE(before[t], 1);
    EXPECT_EQ(count(app, std::string("SELECT COUNT(*) FROM ") + t + " WHERE customer_id = 7"), 0);
    EXPECT_EQ(count(app, std::string("SELECT COUNT(*) FROM ") + t + " WHERE customer_id = 3"),
              before[t]);
  }
  // Rows that belong to another customer stay where they are.
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM assets WHERE customer_id = 5"), 1);
  // Moving rows leaves assets.updated_at alone, still at the fixed value the fixture wrote.
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM assets WHERE updated_at != '2000-01-01 00:00:00'"), 0);
  EXPECT_EQ(app.ok("get_customer", {{"id", 7}}), nullptr);
  // The source is soft-deleted: get_customer hides it, but its row and name remain.
  EXPECT_EQ(text_of(app, "SELECT name FROM customers WHERE id = 7"), "Customer 7");
  // The target keeps its own phone and updated_at; nothing is copied over from the source.
  EXPECT_EQ(app.ok("get_customer", {{"id", 3}})["phone"], "03");
  EXPECT_EQ(text_of(app, "SELECT updated_at FROM customers WHERE id = 3"), "2000-01-01 00:00:00");
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM audit_log WHERE action = 'merge_customers' AND "
                       "entity = 'customer' AND entity_id = '3' AND "
                       "detail = 'merged #7 into #3'"),
            1);
}

struct MergeFailure {
  const char* what;
  // Extra SQL run after the fixture; an empty string means none.
  const char* setup;
  int64_t target, source;
  const char* error;
};

TEST(CustomerMerge, RefusalsAndFailuresLeaveEverythingInPlace) {
  // The same-ids case uses an id that does not exist and still gets the same-ids message, so that
  // check runs before any lookup. The trigger case lets the earlier tables move and then aborts on
  // messages.
  const MergeFailure cases[] = {
      {"target deleted", "UPDATE customers SET deleted_at = datetime('now') WHERE id = 3", 3, 7,
       "One of the customers no longer exists."},
      {"source unknown", "", 3, 70, "One of the customers no longer exists."},
      {"same ids, checked before the database", "", 70, 70,
       "Choose two different customers to merge."},
      {"the last table fails after the first ones moved",
       "CREATE TRIGGER no_move BEFORE UPDATE ON messages BEGIN SELECT RAISE(ABORT, 'locked'); END",
       3, 7, "database error: locked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp app;
    sign_in_owner(app);
    sql(app, kMergeFixture);
    if (*c.setup) sql(app, c.setup);
    EXPECT_EQ(app.err("merge_customers", {{"targetId", c.target}, {"sourceId", c.source}}),
              c.error);
    // After every failure customer 3 owns nothing in any table, so rows moved before the trigger
    // fired were rolled back along with the rest.
    for (const char* t : kTables)
      EXPECT_EQ(count(app, std::string("SELECT COUNT(*) FROM ") + t + " WHERE customer_id = 3"), 0)
          << t;
    // The source is still live, and no audit entry was written.
    EXPECT_EQ(count(app, "SELECT COUNT(*) FROM customers WHERE id = 7 AND deleted_at IS NULL"), 1);
    EXPECT_EQ(count(app, "SELECT COUNT(*) FROM audit_log"), 0);
    // the connection is not left inside the transaction
    EXPECT_EQ(app.ok("create_customer", {{"input", {{"name", "Next"}}}}).is_number(), true);
  }
}

}  // namespace
