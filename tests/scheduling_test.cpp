// The booking diary: windows, the double-booking check, edits and conversion into a repair.
#include "repair_shop.hpp"

using corvane::json;
using corvane::test::RepairShop;

namespace {

struct Diary : RepairShop {
  // An appointment for Jane with Tom; `extra` overrides members of the input.
  int64_t book(const std::string& start, const std::string& end, json extra = json::object()) {
    json input = {{"customer_id", 1},
                  {"employee_id", 2},
                  {"title", "Screen swap"},
                  {"start_at", start},
                  {"end_at", end}};
    input.update(extra);
    // The command expects its members wrapped in an "input" object; a result that is not an
    // integer id gives −1.
    json id = ok("create_appointment", {{"input", input}});
    return id.is_number_integer() ? id.get<int64_t>() : -1;
  }
  // Reduces a list of appointments to their ids, in list order.
  std::vector<int64_t> ids(const json& list) {
    std::vector<int64_t> out;
    for (const auto& a : list) out.push_back(a["id"].get<int64_t>());
    return out;
  }
};

using Ids = std::vector<int64_t>;

// A clash needs the same employee and overlapping half-open times: touching ends are allowed, a
// cancelled or deleted booking never clashes, and no-show or completed ones still do.
TEST(Appointments, ConflictsAreHalfOpenPerEmployee) {
  Diary d;
  int64_t ten = d.book("2025-03-10 10:00", "2025-03-10 10:30");
  // This booking has no employee, so no employee-2 check below ever reports it.
  d.book("2025-03-10 10:00", "2025-03-10 10:30", {{"employee_id", nullptr}});
  int64_t cancelled = d.book("2025-03-10 12:00", "2025-03-10 13:00");
  d.ok("set_appointment_status", {{"id", cancelled}, {"status", "cancelled"}});
  int64_t no_show = d.book("2025-03-10 14:00", "2025-03-10 15:00", {{"status", "no_show"}});
  int64_t completed = d.book("2025-03-10 15:00", "2025-03-10 16:00", {{"status", "completed"}});
  int64_t deleted = d.book("2025-03-10 16:00", "2025-03-10 17:00");
  d.ok("delete_appointment", {{"id", deleted}});
  // It runs past midnight into the next day.
  int64_t late = d.book("2025-03-10 23:00", "2025-03-11 01:00");

  struct Case {
    const char* what;
    int64_t employee;
    const char* start;
    const char* end;
    json exclude;
    Ids expected;
  } cases[] = {
      {"touching after", 2, "2025-03-10 10:30", "2025-03-10 11:00", nullptr, {}},
      {"touching before", 2, "2025-03-10 09:30", "2025-03-10 10:00", nullptr, {}},
      {"overlap", 2, "2025-03-10 10:15", "2025-03-10 10:45", nullptr, {ten}},
      {"around it", 2, "2025-03-10 09:00", "2025-03-10 11:00", nullptr, {ten}},
      {"another employee", 1, "2025-03-10 10:15", "2025-03-10 10:45", nullptr, {}},
      {"cancelled booking", 2, "2025-03-10 12:00", "2025-03-10 13:00", nullptr, {}},
      {"no-show and completed count",
       2,
       "2025-03-10 14:30",
       "2025-03-10 15:30",
       nullptr,
       {no_show, completed}},
      {"deleted booking", 2, "2025-03-10 16:00", "2025-03-10 17:00", nullptr, {}},
      {"itself without exclusion", 2, "2025-03-10 10:00", "2025-03-10 10:30", nullptr, {ten}},
      {"itself excluded on edit", 2, "2025-03-10 10:00", "2025-03-10 10:30", ten, {}},
      {"past midnight", 2, "2025-03-11 00:30", "2025-03-11 01:30", nullptr, {late}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A null excludeId leaves nothing out; an id leaves that booking out, as an edit of it needs.
    json got = d.ok("appointment_conflicts", {{"employeeId", c.employee},
                                              {"startAt", c.start},
                                              {"endAt", c.end},
                                              {"excludeId", c.exclude}});
    EXPECT_EQ(d.ids(got), c.expected);
  }
  // With employeeId missing, the call is refused before any check runs.
  EXPECT_EQ(d.err("appointment_conflicts", {{"startAt", "a"}, {"endAt", "b"}}),
            "command appointment_conflicts missing required key employeeId");
}

TEST(Appointments, ListsOneWindowByStart) {
  Diary d;
  // Customer 1 is soft-deleted before any booking is made.
  d.sql("UPDATE customers SET deleted_at = datetime('now') WHERE id = 1");
  int64_t last = d.book("2025-03-16 23:30", "2025-03-17 00:30", {{"notes", "Bring charger"}});
  // It starts exactly at the window's end, so it is not listed: the end is exclusive.
  d.book("2025-03-17 00:00", "2025-03-17 00:30");
  // It overlaps the window but starts before it, so it is not listed.
  d.book("2025-03-09 23:30", "2025-03-10 01:00");
  int64_t first = d.book("2025-03-10 00:00", "2025-03-10 00:30",
                         {{"customer_id", nullptr}, {"employee_id", nullptr}});
  int64_t gone = d.book("2025-03-12 09:00", "2025-03-12 10:00");
  d.ok("delete_appointment", {{"id", gone}});

  // Bookings are chosen by start within [from, to) and come back in start order.
  json week = d.ok("list_appointments", {{"from", "2025-03-10 00:00"}, {"to", "2025-03-17 00:00"}});
  EXPECT_EQ(d.ids(week), (Ids{first, last}));
  // A deleted customer's name keeps showing on the booking.
  EXPECT_EQ(week[1].dump(),
            json::parse(R"({"id":)" + std::to_string(last) +
                        R"(,"customer_id":1,"customer_name":"Jane Smith","ticket_id":null,
                        "employee_id":2,"employee_name":"Tom Tech","title":"Screen swap",
                        "notes":"Bring charger","start_at":"2025-03-16 23:30",
                        "end_at":"2025-03-17 00:30","status":"booked"})")
                .dump());
  // A booking with no customer or employee gives null names.
  EXPECT_EQ(week[0]["customer_name"], nullptr);
  EXPECT_EQ(week[0]["employee_name"], nullptr);
  EXPECT_EQ(d.ok("get_appointment", {{"id", gone}}), nullptr);
  EXPECT_EQ(d.ok("get_appointment", {{"id", last}})["title"], "Screen swap");
}

TEST(Appointments, CreateAndEditRules) {
  Diary d;
  int64_t id = d.book("2025-03-10 10:00", "2025-03-10 11:00");
  // A new booking starts as "booked".
  EXPECT_EQ(d.ok("get_appointment", {{"id", id}})["status"], "booked");

  const std::string kEndBeforeStart = "The appointment must end after it starts.";
  const std::string kFk = "database error: FOREIGN KEY constraint failed";
  struct Case {
    const char* what;
    json input;
    std::string error;
  } cases[] = {
      {"unknown status",
       {{"status", "pending"}},
       "database error: CHECK constraint failed: status IN ('booked', 'confirmed', 'arrived', "
       "'completed', 'cancelled', 'no_show')"},
      {"unknown customer", {{"customer_id", 999}}, kFk},
      {"unknown employee", {{"employee_id", 999}}, kFk},
      {"unknown ticket", {{"ticket_id", 999}}, kFk},
      {"ends when it starts", {{"end_at", "2025-03-10 10:00"}}, kEndBeforeStart},
      {"ends before it starts", {{"end_at", "2025-03-10 09:59"}}, kEndBeforeStart},
  };
  json base = {{"customer_id", 1},
               {"employee_id", 2},
               {"title", "Screen swap"},
               {"start_at", "2025-03-10 10:00"},
               {"end_at", "2025-03-10 11:00"}};
  // Each refusal must leave the single booking made above as the only one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json input = base;
    input.update(c.input);
    EXPECT_EQ(d.err("create_appointment", {{"input", input}}), c.error);
    EXPECT_EQ(d.count("appointments"), 1);
  }
  // The same refusal on an edit leaves the booking as it was.
  json moved = base;
  moved["end_at"] = "2025-03-10 09:00";
  EXPECT_EQ(d.err("update_appointment", {{"id", id}, {"input", moved}}), kEndBeforeStart);
  EXPECT_EQ(d.value("SELECT end_at FROM appointments"), "2025-03-10 11:00");

  // An edit changes the booking's details but not its status, ticket link or reminder flag.
  d.sql("UPDATE appointments SET reminder_sent = 1, updated_at = '2000-01-01 00:00:00'");
  d.ok("set_appointment_status", {{"id", id}, {"status", "confirmed"}});
  json edit = {{"customer_id", 2},
               {"ticket_id", nullptr},
               {"employee_id", nullptr},
               {"title", "Battery"},
               {"notes", "Call first"},
               {"start_at", "2025-03-11 09:00"},
               {"end_at", "2025-03-11 09:30"},
               {"status", "cancelled"}};
  // The status of "cancelled" in the edit is ignored.
  EXPECT_EQ(d.ok("update_appointment", {{"id", id}, {"input", edit}}), nullptr);
  json a = d.ok("get_appointment", {{"id", id}});
  EXPECT_EQ(a["customer_name"], "Bob Jones");
  EXPECT_EQ(a["employee_id"], nullptr);
  EXPECT_EQ(a["title"], "Battery");
  EXPECT_EQ(a["start_at"], "2025-03-11 09:00");
  EXPECT_EQ(a["status"], "confirmed");
  // The reminder flag survives the edit, and updated_at is later than the planted value.
  EXPECT_EQ(d.value("SELECT reminder_sent || ' ' || (updated_at > '2000') FROM appointments"),
            "1 1");

  // rfind at position 0 is a prefix test: the message starts with the CHECK failure.
  EXPECT_EQ(d.err("set_appointment_status", {{"id", id}, {"status", "pending"}})
                .rfind("database error: CHECK constraint failed", 0),
            0u);
  EXPECT_EQ(d.ok("get_appointment", {{"id", id}})["status"], "confirmed");
  // Unknown ids change nothing and report nothing.
  EXPECT_EQ(d.ok("set_appointment_status", {{"id", 999}, {"status", "arrived"}}), nullptr);
  EXPECT_EQ(d.ok("delete_appointment", {{"id", 999}}), nullptr);
}

TEST(Appointments, ConversionMakesOneTicket) {
  Diary d;
  int64_t id = d.book("2025-03-10 10:00", "2025-03-10 10:30", {{"title", "Phone will not charge"}});
  d.sign_in_as(1, "owner");
  // createdBy 2 is sent while owner 1 is signed in.
  json ticket = d.ok("appointment_to_ticket", {{"appointmentId", id}, {"createdBy", 2}});
  ASSERT_TRUE(ticket.is_number_integer());
  json t = d.ok("get_ticket", {{"id", ticket}});
  EXPECT_EQ(t["customer_id"], 1);
  // The appointment's title becomes the reported fault and its employee the assigned one.
  EXPECT_EQ(t["reported_fault"], "Phone will not charge");
  EXPECT_EQ(t["assigned_employee_id"], 2);
  EXPECT_EQ(t["priority"], "normal");
  EXPECT_EQ(t["asset_id"], nullptr);
  EXPECT_EQ(t["status_key"], "intake");
  // The signed-in employee is the creator, not the id the page sent.
  EXPECT_EQ(d.value("SELECT created_by FROM tickets"), "1");
  json a = d.ok("get_appointment", {{"id", id}});
  // Converting marks the appointment as arrived and links it to the new ticket.
  EXPECT_EQ(a["status"], "arrived");
  EXPECT_EQ(a["ticket_id"], ticket);

  // A retry (a double click, a second tab) must not make a second ticket.
  EXPECT_EQ(d.err("appointment_to_ticket", {{"appointmentId", id}, {"createdBy", nullptr}}),
            "appointment already has a ticket");
  EXPECT_EQ(d.count("tickets"), 1);
}

// Whatever stops a conversion, no ticket is left and the appointment is as it was.
TEST(Appointments, FailedConversionLeavesNothing) {
  Diary d;
  int64_t walk_in = d.book("2025-03-10 10:00", "2025-03-10 10:30", {{"customer_id", nullptr}});
  int64_t gone = d.book("2025-03-10 11:00", "2025-03-10 11:30");
  d.ok("delete_appointment", {{"id", gone}});
  int64_t booked = d.book("2025-03-10 12:00", "2025-03-10 12:30");

  // setup breaks the conversion and undo repairs it straight after the attempt, before the checks,
  // so each case starts from a clean shop.
  struct Case {
    const char* what;
    int64_t id;
    const char* setup;
    const char* undo;
    std::string error;
  } cases[] = {
      {"no customer", walk_in, "", "", "appointment has no customer"},
      {"deleted", gone, "", "", "appointment not found"},
      {"unknown", 999, "", "", "appointment not found"},
      {"no initial status", booked, "UPDATE ticket_statuses SET is_initial = 0",
       "UPDATE ticket_statuses SET is_initial = 1 WHERE key = 'intake'",
       "no initial status configured"},
      {"link refused", booked,
       "CREATE TRIGGER refuse_link BEFORE UPDATE OF ticket_id ON appointments "
       "BEGIN SELECT RAISE(ABORT, 'link refused'); END",
       "DROP TRIGGER refuse_link", "database error: link refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty setup or undo string means there is no SQL to run.
    if (*c.setup) d.sql(c.setup);
    EXPECT_EQ(d.err("appointment_to_ticket", {{"appointmentId", c.id}, {"createdBy", nullptr}}),
              c.error);
    if (*c.undo) d.sql(c.undo);
    EXPECT_EQ(d.count("tickets"), 0);
    EXPECT_EQ(d.count("ticket_events"), 0);
    // The ticket counter stays at 1000, so a failed conversion takes no number.
    EXPECT_EQ(d.value("SELECT value FROM counters WHERE name = 'ticket_number'"), "1000");
    // All three rows, the deleted one included, are still booked and unlinked.
    EXPECT_EQ(d.value("SELECT group_concat(status || '/' || ifnull(ticket_id, '-')) FROM "
                      "appointments"),
              "booked/-,booked/-,booked/-");
  }
  // Once the cause is gone the same appointment converts, with the first number.
  json ticket = d.ok("appointment_to_ticket", {{"appointmentId", booked}, {"createdBy", nullptr}});
  // 1001 confirms that none of the failures used up a number.
  EXPECT_EQ(d.ok("get_ticket", {{"id", ticket}})["number"], 1001);
}

TEST(Appointments, AccessRules) {
  Diary d;
  int64_t id = d.book("2025-03-10 10:00", "2025-03-10 10:30");
  const std::string no_appts = "You don't have access to appointments.";
  const std::string no_delete = "You're not allowed to do that \u2014 ask an owner.";
  json convert = {{"appointmentId", id}, {"createdBy", 1}};
  // Each case gives the role (null for signed out), the permission overrides, the command, its
  // arguments and the expected refusal.
  RepairShop::AccessCase cases[] = {
      {nullptr, {}, "list_appointments", {{"from", "a"}, {"to", "b"}}, "Not signed in."},
      {nullptr, {}, "appointment_to_ticket", convert, "Not signed in."},
      {"manager", {{"appointments", false}}, "get_appointment", {{"id", id}}, no_appts},
      {"manager", {{"appointments", false}}, "delete_appointment", {{"id", id}}, no_appts},
      {"technician", {{"action.delete", false}}, "delete_appointment", {{"id", id}}, no_delete},
      {"technician",
       {{"repairs", false}},
       "appointment_to_ticket",
       convert,
       "You don't have access to repairs."},
      {"technician",
       {{"appointments", false}, {"repairs", false}},
       "appointment_to_ticket",
       convert,
       no_appts},
  };
  for (const auto& c : cases) d.expect_access(c);
  // None of the refused calls converted the booking or deleted it.
  EXPECT_EQ(d.count("tickets"), 0);
  EXPECT_EQ(d.value("SELECT deleted_at IS NULL FROM appointments"), "1");
}

}  // namespace
