// Ticket records, numbering and the status workflow.
#include "repair_shop.hpp"

using corvane::json;
using corvane::test::RepairShop;

namespace {

// The database layer's message is passed through word for word, and each test compares the full
// string.
const std::string kFk = "database error: FOREIGN KEY constraint failed";
const std::string kNoRow = "database error: Query returned no rows";

// The first number is the counter's 1000 plus one. The created event names the signed-in employee,
// and its from_status is null.
TEST(Tickets, FirstTicketIsNumbered1001InTheInitialStatus) {
  RepairShop shop;
  int64_t id = shop.create_ticket();
  json t = shop.ok("get_ticket", {{"id", id}});
  EXPECT_EQ(t["number"], 1001);
  EXPECT_EQ(t["status_key"], "intake");
  EXPECT_EQ(t["priority"], "normal");
  EXPECT_EQ(t["closed_at"], nullptr);
  ASSERT_EQ(t["events"].size(), 1u);
  EXPECT_EQ(t["events"][0]["kind"], "created");
  EXPECT_EQ(t["events"][0]["from_status"], nullptr);
  EXPECT_EQ(t["events"][0]["to_status"], "intake");
  EXPECT_EQ(t["events"][0]["employee_name"], "Olive Owner");
  // The concatenation would be NULL if either column were NULL, so this shows both created_by and
  // promised_at were stored.
  EXPECT_EQ(shop.value("SELECT created_by || ' ' || promised_at FROM tickets"), "1 2030-05-01");
  // create_ticket replies with the new id. Priority defaults to normal when the input omits it.
  EXPECT_EQ(shop.ok("create_ticket", {{"input", {{"customer_id", 2}}}}), 2);
  EXPECT_EQ(shop.value("SELECT number || ' ' || priority FROM tickets WHERE id = 2"),
            "1002 normal");
}

// A failed create leaves no ticket, no event and the counter where it was.
TEST(Tickets, FailedCreateUndoesEverythingAndReusesTheNumber) {
  // Each case breaks one foreign key or the priority CHECK. After each one, tickets, events and
  // the counter are checked, so any partial write shows up at once.
  RepairShop shop;
  struct Case {
    json input;
    std::string error;
  } cases[] = {
      {{{"customer_id", 999}}, kFk},
      {{{"customer_id", 1}, {"asset_id", 999}}, kFk},
      {{{"customer_id", 1}, {"assigned_employee_id", 999}}, kFk},
      {{{"customer_id", 1}, {"created_by", 999}}, kFk},
      {{{"customer_id", 1}, {"priority", "critical"}},
       "database error: CHECK constraint failed: priority IN ('low', 'normal', 'high', 'urgent')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.dump());
    EXPECT_EQ(shop.err("create_ticket", {{"input", c.input}}), c.error);
    EXPECT_EQ(shop.count("tickets"), 0);
    EXPECT_EQ(shop.count("ticket_events"), 0);
    EXPECT_EQ(shop.value("SELECT value FROM counters WHERE name = 'ticket_number'"), "1000");
  }
  // The first successful create still gets 1001, which proves the failed attempts used no number.
  shop.create_ticket();
  EXPECT_EQ(shop.value("SELECT number FROM tickets"), "1001");
}

// After the soft delete of 1002 the next ticket is 1003. The hard delete of 1003 shows the counter
// is not the current highest number: that would give 1003 again, but 1004 is issued. The import at
// 5000 shows the next number also goes past any higher stored number, here 5001.
TEST(Tickets, NumbersNeverCollideAfterDeletion) {
  RepairShop shop;
  shop.create_ticket();
  int64_t second = shop.create_ticket();
  shop.ok("delete_ticket", {{"id", second}});
  EXPECT_EQ(
      shop.value("SELECT number FROM tickets WHERE id = " + std::to_string(shop.create_ticket())),
      "1003");
  // The newest ticket removed for real: the counter still remembers its number.
  shop.sql("DELETE FROM tickets WHERE number = 1003");
  EXPECT_EQ(
      shop.value("SELECT number FROM tickets WHERE id = " + std::to_string(shop.create_ticket())),
      "1004");
  // A number above the counter (an import) moves the series past it.
  shop.sql("INSERT INTO tickets (number, customer_id, status_key) VALUES (5000, 1, 'intake')");
  EXPECT_EQ(
      shop.value("SELECT number FROM tickets WHERE id = " + std::to_string(shop.create_ticket())),
      "5001");
}

// With no status flagged initial, the create fails before it writes anything and the counter stays
// at 1000.
TEST(Tickets, InitialStatusComesFromTheFlags) {
  RepairShop shop;
  shop.sql("UPDATE ticket_statuses SET is_initial = 0");
  EXPECT_EQ(shop.err("create_ticket", {{"input", {{"customer_id", 1}}}}),
            "no initial status configured");
  EXPECT_EQ(shop.count("tickets"), 0);
  EXPECT_EQ(shop.value("SELECT value FROM counters WHERE name = 'ticket_number'"), "1000");

  // Two statuses are flagged. The ticket starts in "diagnosing", which comes before
  // "awaiting_parts" in the workflow order.
  shop.sql(
      "UPDATE ticket_statuses SET is_initial = 1 WHERE key IN ('awaiting_parts', 'diagnosing')");
  int64_t id = shop.create_ticket();
  EXPECT_EQ(shop.ok("get_ticket", {{"id", id}})["status_key"], "diagnosing");
}

// One ticket walked through the workflow. Before each step the times are pushed into the past,
// so a step that writes nothing leaves them exactly there.
TEST(Tickets, StatusWorkflow) {
  RepairShop shop;
  int64_t id = shop.create_ticket();
  const std::string old = "2000-01-01 00:00:00";
  // The steps cover a same-status no-op, moves into, between and out of terminal statuses, a key
  // in the wrong case, an unknown key, and a repeat of the status the ticket already has.
  struct Step {
    const char* to;
    const char* error;  // nullptr: success
    bool changes;       // a status event is added and updated_at moves
    bool closed;        // closed_at holds a fresh time afterwards
  } steps[] = {
      {"intake", nullptr, false, false},  // the same status again: nothing written
      {"ready", nullptr, true, false},
      {"completed", nullptr, true, true},     // into a terminal status
      {"cancelled", nullptr, true, true},     // terminal to terminal moves closed_at on
      {"in_progress", nullptr, true, false},  // out of a terminal status clears closed_at
      {"In_progress", "database error: Query returned no rows", false, false},
      {"no_such_status", "database error: Query returned no rows", false, false},
      {"in_progress", nullptr, false, false},
  };
  // Holds the status the ticket should have. It advances only on steps that change it, so failed
  // and no-op steps keep the earlier value.
  std::string expected_status = "intake";
  for (const auto& s : steps) {
    SCOPED_TRACE(s.to);
    // Moves updated_at and any set closed_at to the old time. A NULL closed_at stays NULL, so the
    // check after the step can tell untouched from cleared.
    shop.sql("UPDATE tickets SET updated_at = '" + old +
             "', closed_at = CASE WHEN closed_at IS NULL THEN NULL ELSE '" + old + "' END");
    // value() renders SQL NULL as the text "NULL", which the closed_at checks below rely on.
    std::string closed_before = shop.value("SELECT closed_at FROM tickets");
    int64_t events_before = shop.count("ticket_events");
    // employeeId is null here. The event's employee comes from the session, as
    // TheSignedInEmployeeActs shows.
    json args = {{"ticketId", id}, {"statusKey", s.to}, {"employeeId", nullptr}};
    if (s.error) {
      EXPECT_EQ(shop.err("set_ticket_status", args), s.error);
    } else {
      EXPECT_EQ(shop.ok("set_ticket_status", args), nullptr);
    }
    // Reads the newest event. For the "ready" step it must read "intake>ready status".
    if (s.changes) {
      EXPECT_EQ(shop.value("SELECT from_status || '>' || to_status || ' ' || kind FROM "
                           "ticket_events ORDER BY id DESC LIMIT 1"),
                expected_status + ">" + s.to + " status");
      expected_status = s.to;
    }
    EXPECT_EQ(shop.count("ticket_events"), events_before + (s.changes ? 1 : 0));
    EXPECT_EQ(shop.value("SELECT status_key FROM tickets"), expected_status);
    // updated_at stays at the old time exactly when the step wrote nothing.
    EXPECT_EQ(shop.value("SELECT updated_at FROM tickets") == old, !s.changes);
    // After a change into a terminal status, closed_at holds a fresh time. After a change into any
    // other status, it is NULL. Without a change, it keeps its earlier value.
    std::string closed = shop.value("SELECT closed_at FROM tickets");
    if (!s.changes)
      EXPECT_EQ(closed, closed_before);
    else if (s.closed)
      EXPECT_TRUE(closed != "NULL" && closed != old) << closed;
    else
      EXPECT_EQ(closed, "NULL");
  }
}

// An unknown id gets the no-rows error. A deleted ticket still moves, and completing it sets
// closed_at.
TEST(Tickets, StatusOfMissingAndDeletedTickets) {
  RepairShop shop;
  EXPECT_EQ(shop.err("set_ticket_status", {{"ticketId", 77}, {"statusKey", "ready"}}), kNoRow);
  int64_t id = shop.create_ticket();
  shop.ok("delete_ticket", {{"id", id}});
  // Staff may still move a deleted ticket (it stays out of every list).
  shop.ok("set_ticket_status", {{"ticketId", id}, {"statusKey", "completed"}});
  EXPECT_EQ(shop.value("SELECT status_key || ' ' || (closed_at IS NOT NULL) FROM tickets"),
            "completed 1");
}

// The status and its event are one write: when the event cannot be stored, the ticket keeps
// its old status instead of showing a change its timeline cannot explain.
TEST(Tickets, StatusChangeWithoutItsEventIsUndone) {
  // Employee 999 does not exist, so the status event breaks its foreign key. The status and
  // closed_at roll back, leaving only the created event.
  RepairShop shop;
  int64_t id = shop.create_ticket();
  shop.sign_in_as(999, "manager");  // an employee removed after signing in
  EXPECT_EQ(shop.err("set_ticket_status", {{"ticketId", id}, {"statusKey", "completed"}}), kFk);
  EXPECT_EQ(shop.value("SELECT status_key || ' ' || IFNULL(closed_at, '-') FROM tickets"),
            "intake -");
  EXPECT_EQ(shop.count("ticket_events"), 1);
  // The connection is left outside any transaction: the next write commits normally.
  shop.sign_in_as(2, "technician");
  shop.ok("set_ticket_status", {{"ticketId", id}, {"statusKey", "completed"}});
  EXPECT_EQ(shop.value("SELECT status_key FROM tickets"), "completed");
}

// employeeId 1 is sent but ignored. Both events record employee 2, the signed-in technician.
TEST(Tickets, TheSignedInEmployeeActs) {
  RepairShop shop;
  int64_t id = shop.create_ticket();
  shop.sign_in_as(2, "technician");
  shop.ok("set_ticket_status", {{"ticketId", id}, {"statusKey", "ready"}, {"employeeId", 1}});
  shop.ok("add_ticket_note", {{"ticketId", id}, {"note", "Called"}, {"employeeId", 1}});
  EXPECT_EQ(shop.value("SELECT group_concat(employee_id, ',') FROM ticket_events WHERE kind <> "
                       "'created'"),
            "2,2");
}

// Notes made only of spaces, and empty notes, are kept as sent.
TEST(Tickets, NotesAreStoredAsSent) {
  RepairShop shop;
  int64_t id = shop.create_ticket();
  shop.ok("add_ticket_note", {{"ticketId", id}, {"note", "   "}});
  shop.ok("add_ticket_note", {{"ticketId", id}, {"note", ""}});
  EXPECT_EQ(shop.value("SELECT group_concat('[' || note || ']', '') FROM ticket_events "
                       "WHERE kind = 'note'"),
            "[   ][]");
  // A note on an unknown ticket fails its foreign key.
  EXPECT_EQ(shop.err("add_ticket_note", {{"ticketId", 77}, {"note", "x"}}), kFk);
  shop.ok("delete_ticket", {{"id", id}});
  shop.ok("add_ticket_note", {{"ticketId", id}, {"note", "after delete"}});
  // Four events: created, the two notes and the note added after the delete. The delete itself
  // adds no event.
  EXPECT_EQ(shop.count("ticket_events"), 4);
}

// Fields left out of the edit are cleared, not kept. The status is not among the editable fields.
TEST(Tickets, UpdateReplacesTheEditableFields) {
  RepairShop shop;
  int64_t id = shop.create_ticket();
  json edit = {{"diagnosis", "Bad digitiser"}, {"priority", "urgent"}};
  EXPECT_EQ(shop.ok("update_ticket", {{"id", id}, {"edit", edit}}), nullptr);
  json t = shop.ok("get_ticket", {{"id", id}});
  EXPECT_EQ(t["diagnosis"], "Bad digitiser");
  EXPECT_EQ(t["priority"], "urgent");
  EXPECT_EQ(t["reported_fault"], nullptr);  // absent means cleared
  EXPECT_EQ(t["assigned_employee_id"], nullptr);
  EXPECT_EQ(t["promised_at"], nullptr);
  EXPECT_EQ(t["status_key"], "intake");

  // A bad priority and an unknown technician are both refused by the database. An empty edit is
  // refused first, because priority is required.
  EXPECT_EQ(shop.err("update_ticket", {{"id", id}, {"edit", {{"priority", "soon"}}}}),
            "database error: CHECK constraint failed: priority IN ('low', 'normal', 'high', "
            "'urgent')");
  EXPECT_EQ(shop.err("update_ticket",
                     {{"id", id}, {"edit", {{"priority", "low"}, {"assigned_employee_id", 9}}}}),
            kFk);
  EXPECT_EQ(shop.err("update_ticket", {{"id", id}, {"edit", json::object()}}),
            "invalid args `edit` for command `update_ticket`: missing field `priority`");

  // Updates to a deleted ticket are silently ignored, so priority stays "urgent", and an unknown
  // id is no error either.
  shop.ok("delete_ticket", {{"id", id}});
  shop.ok("update_ticket", {{"id", id}, {"edit", {{"priority", "low"}}}});
  EXPECT_EQ(shop.value("SELECT priority FROM tickets"), "urgent");
  shop.ok("update_ticket", {{"id", 77}, {"edit", {{"priority", "low"}}}});
}

// Deleting again replaces deleted_at with a fresh time and adds no event. An unknown id replies
// null.
TEST(Tickets, DeleteIsSoftAndRepeatable) {
  RepairShop shop;
  int64_t id = shop.create_ticket();
  shop.sql("UPDATE tickets SET deleted_at = '2000-01-01 00:00:00'");
  shop.ok("delete_ticket", {{"id", id}});
  EXPECT_NE(shop.value("SELECT deleted_at FROM tickets"), "2000-01-01 00:00:00");
  EXPECT_EQ(shop.count("ticket_events"), 1);
  EXPECT_EQ(shop.ok("delete_ticket", {{"id", 77}}), nullptr);
}

// With no session, every case still gets its argument error, which shows the arguments are checked
// before access. The error names the command and the argument.
TEST(Tickets, ArgumentErrorsNameTheRecord) {
  RepairShop shop;
  shop.state.session.clear();  // argument errors come before the access check
  struct Case {
    const char* cmd;
    json args;
    const char* error;
  } cases[] = {
      {"create_ticket",
       {{"input", json::object()}},
       "invalid args `input` for command `create_ticket`: missing field `customer_id`"},
      {"create_ticket",
       {{"input", "x"}},
       "invalid args `input` for command `create_ticket`: invalid type: string \"x\", expected "
       "struct NewTicket"},
      {"update_ticket",
       {{"id", 1}, {"edit", json::array()}},
       "invalid args `edit` for command `update_ticket`: invalid type: sequence, expected "
       "struct TicketEdit"},
      {"set_ticket_status",
       {{"ticketId", 1}},
       "command set_ticket_status missing required key statusKey"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd);
    EXPECT_EQ(shop.err(c.cmd, c.args), c.error);
  }
}

// Each case gives a role (nullptr means signed out), permission overrides, a command, its
// arguments and the expected error. An empty error is paired with calls the test expects to be let
// through. The owner lists tickets even with repairs off, and a technician without delete rights
// can still add notes.
TEST(Tickets, AccessRules) {
  RepairShop shop;
  int64_t id = shop.create_ticket();
  const std::string no_repairs = "You don't have access to repairs.";
  const std::string no_delete = "You're not allowed to do that \u2014 ask an owner.";
  RepairShop::AccessCase cases[] = {
      {nullptr, {}, "create_ticket", {{"input", {{"customer_id", 1}}}}, "Not signed in."},
      {nullptr, {}, "list_tickets", json::object(), "Not signed in."},
      {nullptr, {}, "get_ticket", {{"id", id}}, "Not signed in."},
      {nullptr, {}, "list_ticket_statuses", json::object(), ""},
      {nullptr, {}, "dashboard_counts", json::object(), ""},
      {"manager",
       {{"repairs", false}},
       "update_ticket",
       {{"id", id}, {"edit", {{"priority", "low"}}}},
       no_repairs},
      {"manager", {{"repairs", false}}, "list_customer_tickets", {{"customerId", 1}}, no_repairs},
      {"owner", {{"repairs", false}}, "list_tickets", json::object(), ""},
      {"technician", {{"action.delete", false}}, "delete_ticket", {{"id", id}}, no_delete},
      {"technician",
       {{"action.delete", false}},
       "add_ticket_note",
       {{"ticketId", id}, {"note", "ok"}},
       ""},
      {"manager", {{"repairs", false}}, "delete_ticket", {{"id", id}}, no_repairs},
  };
  for (const auto& c : cases) shop.expect_access(c);
  // Both delete attempts were refused, so the ticket is still live.
  EXPECT_EQ(shop.value("SELECT deleted_at IS NULL FROM tickets"), "1");
}

}  // namespace
