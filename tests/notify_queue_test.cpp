// The message queue: send passes on real loopback peers, the start-up sweep, the sender
// thread's cycle and the two producers (ticket messages, appointment reminders).
#include <thread>

#include "notify_support.hpp"

using corvane::json;
using corvane::test::MessagingShop;
namespace notify = corvane::notify;

namespace {

// status, attempts, error and whether sent_at is set, in one text.
const char* kState =
    "status || ' ' || attempts || ' ' || COALESCE(error, 'NULL') || ' ' || "
    "CASE WHEN sent_at IS NULL THEN '-' ELSE 'set' END";

// Gives each channel a recipient of the right kind. Any other channel, such as fax, gets "x",
// which the unknown-channel case never sends.
std::string recipient_for(const std::string& channel) {
  return channel == "sms" ? "+15550101" : channel == "email" ? "jane@example.com" : "x";
}

// Each case runs on an emptied queue. The SMS peer is given its replies, the queued rows go
// through a set number of send_pending passes, and then each row's state and the requests both
// peers received are compared.
TEST(SendPass, Cases) {
  MessagingShop shop;
  // A 201 reply counts as delivered. A 500 is a failure that leaves the row for another pass.
  json ok = {{"status", 201}, {"body", "{}"}};
  json busy = {{"status", 500}, {"body", "busy"}};
  // A one-reply list answers every request, as in the six-failures case. From the cases: a row is
  // given up after six attempts, so a seventh pass sends nothing. An unknown or switched-off
  // channel fails each pass without any request and is given up the same way. One pass takes at
  // most 25 rows, so 30 queued leaves 5 untouched at 0 attempts.
  struct Case {
    const char* name;
    json config;
    json replies;
    std::vector<std::string> rows;  // channels, queued in this order
    int passes;
    std::vector<std::pair<int, std::string>> expect;  // runs of rows in id order, and their state
    size_t sms_requests;
    size_t emails;
  } cases[] = {
      {"empty queue", {{"sms_enabled", true}}, {ok}, {}, 1, {}, 0, 0},
      {"sms delivered", {{"sms_enabled", true}}, {ok}, {"sms"}, 1, {{1, "sent 1 NULL set"}}, 1, 0},
      {"email delivered", {{"email_enabled", true}}, {ok}, {"email"}, 1,
       {{1, "sent 1 NULL set"}}, 0, 1},
      {"success on the third attempt", {{"sms_enabled", true}}, {busy, busy, ok}, {"sms"}, 3,
       {{1, "sent 3 NULL set"}}, 3, 0},
      {"six failures", {{"sms_enabled", true}}, {{{"status", 400}, {"body", "no"}}}, {"sms"}, 7,
       {{1, "failed 6 Twilio 400: no -"}}, 6, 0},
      {"unknown channel", {{"sms_enabled", true}}, {ok}, {"fax"}, 7,
       {{1, "failed 6 unknown channel -"}}, 0, 0},
      {"email switched off", {{"sms_enabled", true}}, {ok}, {"email", "sms"}, 6,
       {{1, "failed 6 email not configured -"}, {1, "sent 1 NULL set"}}, 1, 0},
      {"30 queued: 25, then 5", {{"sms_enabled", true}}, {ok}, std::vector<std::string>(30, "sms"),
       1, {{25, "sent 1 NULL set"}, {5, "queued 0 NULL -"}}, 25, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the queue and both peers' record files, so each case counts only its own requests and
    // e-mails.
    shop.sql("DELETE FROM messages");
    shop.sms.replies(c.replies);
    std::filesystem::remove(shop.sms.record);
    std::filesystem::remove(shop.smtp.record);
    shop.configure(c.config);
    std::vector<int64_t> ids;
    // Bodies are m0, m1 and so on in queue order, which the ordering check below relies on.
    for (const auto& ch : c.rows)
      ids.push_back(shop.queue(ch, recipient_for(ch), "m" + std::to_string(ids.size())));
    for (int i = 0; i < c.passes; ++i) ASSERT_TRUE(notify::send_pending(shop.db()));
    size_t row = 0;
    // Each expect pair covers n consecutive rows. For example, {25, sent} followed by {5, queued}
    // checks rows 0 to 24, then rows 25 to 29.
    for (const auto& [n, state] : c.expect)
      for (int k = 0; k < n; ++k) EXPECT_EQ(shop.row(ids[row++], kState), state) << "row " << row;
    auto reqs = shop.sms.requests();
    EXPECT_EQ(reqs.size(), c.sms_requests);
    // Oldest first.
    for (size_t i = 1; i < reqs.size() && c.rows.size() > 1; ++i)
      EXPECT_EQ(reqs[i]["body"], "To=%2B15550101&From=%2B15550100&Body=m" + std::to_string(i));
    EXPECT_EQ(shop.smtp.messages().size(), c.emails);
  }
  // Final rows are never picked up again.
  shop.sql("UPDATE messages SET status = 'failed', attempts = 0 WHERE id % 2 = 0;"
           "UPDATE messages SET status = 'sent', attempts = 0 WHERE id % 2 = 1");
  size_t before = shop.sms.requests().size();
  ASSERT_TRUE(notify::send_pending(shop.db()));
  // No new request means the final rows were skipped.
  EXPECT_EQ(shop.sms.requests().size(), before);
}

// A command's pass that finds the sender thread's pass running returns at once and touches
// nothing; the running pass delivers every row exactly once.
TEST(SendPass, TwoPassesAtOnceOneWorksTheOtherReturns) {
  MessagingShop shop;
  shop.configure({{"sms_enabled", true}});
  // The peer holds the first send for the given delay, keeping the background pass inside it while
  // this thread runs its own pass.
  shop.sms.replies({{{"status", 201}, {"delay", 1.0}}, {{"status", 201}}});
  int64_t first = shop.queue("sms", "+15550101");
  int64_t second = shop.queue("sms", "+15550102");
  std::thread background([&] { EXPECT_TRUE(notify::send_pending(shop.db())); });
  while (shop.sms.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // This pass finds the other still running and returns success at once without touching a row.
  // The first row stays sending with one attempt, and the second stays queued with none.
  ASSERT_TRUE(notify::send_pending(shop.db()));
  EXPECT_EQ(shop.row(first, "status || attempts"), "sending1");
  EXPECT_EQ(shop.row(second, "status || attempts"), "queued0");
  EXPECT_EQ(shop.sms.requests().size(), 1u);
  // Once the background pass ends, it has sent both rows once each, two requests in all.
  background.join();
  EXPECT_EQ(shop.row(first, "status || attempts"), "sent1");
  EXPECT_EQ(shop.row(second, "status || attempts"), "sent1");
  EXPECT_EQ(shop.sms.requests().size(), 2u);
}

// Rows left in sending, whose delivery was never confirmed, are made failed by the sweep and never
// sent again. The waiting queued row is sent normally.
TEST(SendPass, StartUpSweepMarksSendingRowsFailedAndTheyAreNeverResent) {
  MessagingShop shop;
  shop.configure({{"sms_enabled", true}});
  int64_t bare = shop.queue("sms", "+15550101");
  int64_t noted = shop.queue("sms", "+15550102");
  int64_t waiting = shop.queue("sms", "+15550103");
  shop.sql("UPDATE messages SET status = 'sending', attempts = 1 WHERE id IN (" +
           std::to_string(bare) + ", " + std::to_string(noted) + ");" +
           "UPDATE messages SET error = 'timed out' WHERE id = " + std::to_string(noted));
  // The note is appended to any existing error after a space. The bare row's missing error becomes
  // the note with a leading space, and the noted row gets it after "timed out".
  ASSERT_TRUE(notify::reconcile_stuck_sending(shop.db()));
  EXPECT_EQ(shop.row(bare, "status || '|' || error"),
            "failed| [interrupted before send could be confirmed — not resent]");
  EXPECT_EQ(shop.row(noted, "error"),
            "timed out [interrupted before send could be confirmed — not resent]");
  ASSERT_TRUE(notify::send_pending(shop.db()));
  EXPECT_EQ(shop.sms.requests().size(), 1u);
  EXPECT_EQ(shop.row(waiting, "status"), "sent");
  // The failed row keeps its single attempt, because the later pass did not pick it up.
  EXPECT_EQ(shop.row(bare, "status || attempts"), "failed1");
}

// The program's start-up runs the sweep before anything can send.
TEST(SendPass, TheSetupStepRunsTheSweep) {
  // Starts the program, lets it create its database, stops it, plants one sending row and one
  // queued row, and starts again. The sweep at start-up must fail the sending row and leave the
  // queued one as it is.
  corvane::test::TempDir home;
  corvane::test::Driver d(home.path());
  ASSERT_TRUE(d.send("app_bootstrap").contains("ok"));
  d.stop();
  auto path = corvane::test::app_dir_under(home.path()) / "corvane.db";
  {
    auto db = corvane::Db::open(path);
    ASSERT_TRUE(db) << db.error().text();
    ASSERT_TRUE((*db)->with([](corvane::Conn& c) {
      return c.batch(
          "INSERT INTO messages (channel, recipient, body, status, attempts) "
          "VALUES ('sms', '1', 'b', 'sending', 1), ('sms', '2', 'b', 'queued', 0)");
    }));
  }
  // The rows are in place before the restart, so the sweep sees them on its first run.
  d.restart(home.path());
  ASSERT_TRUE(d.send("app_bootstrap").contains("ok"));
  d.stop();
  auto db = corvane::Db::open(path);
  ASSERT_TRUE(db);
  auto states = (*db)->with([](corvane::Conn& c) {
    return c.query("SELECT status || '|' || COALESCE(error, 'NULL') FROM messages ORDER BY id",
                   [](const corvane::Row& r) { return r.text(0); });
  });
  ASSERT_TRUE(states);
  EXPECT_EQ(*states, (std::vector<std::string>{
                         "failed| [interrupted before send could be confirmed — not resent]",
                         "queued|NULL"}));
}

TEST(SenderThread, ACycleQueuesRemindersThenSendsAndSkipsWithoutADatabase) {
  // A default AppState has no database registered, and run_cycle has to return without doing
  // anything.
  corvane::AppState empty;
  notify::run_cycle(empty);  // nothing registered yet: nothing happens, nothing crashes

  MessagingShop shop;
  shop.configure({{"sms_enabled", true}, {"auto_notify_appointment", true}});
  // The appointment is written as local YYYY-MM-DD HH:MM time, three hours from now.
  shop.sql("INSERT INTO appointments (customer_id, title, start_at, end_at) VALUES "
           "(1, 'Screen', strftime('%Y-%m-%d %H:%M', 'now', 'localtime', '+3 hours'), 'x')");
  // One cycle both queues the reminder and sends it, so the row ends up sent after one request to
  // the peer.
  notify::run_cycle(shop.state);
  EXPECT_EQ(shop.value("SELECT status || ' ' || channel FROM messages"), "sent sms");
  EXPECT_EQ(shop.sms.requests().size(), 1u);
}

// ---- appointment reminders

TEST(Reminders, WhichAppointmentsAreRemindedAndHow) {
  // Customer 3 has only an e-mail. Customer 4 has a phone made of spaces and an empty e-mail,
  // which count as no contact at all.
  MessagingShop shop;
  shop.sql("INSERT INTO customers (id, name, email) VALUES (3, 'Eve Email', 'eve@example.com');"
           "INSERT INTO customers (id, name, phone, email) VALUES (4, 'Nia None', '  ', '');");
  // From the cases: SMS is used when it is on and the customer has a phone, and e-mail is used
  // otherwise. An appointment with nobody reachable on an enabled channel is still marked, so it
  // isn't tried again; with both channels off it stays unmarked. Only booked or confirmed
  // appointments qualify, and only if they start after this minute and aren't 25 hours away.
  struct Case {
    const char* name;
    json config;
    int64_t customer;  // 0: no customer
    const char* start;  // SQL modifier of the local time now
    const char* status;
    bool deleted;
    const char* queued;  // "channel recipient subject", or "" for none
    int marked;
  } cases[] = {
      {"sms first", {{"sms_enabled", true}, {"email_enabled", true}}, 1, "+3 hours", "booked",
       false, "sms 555-0101 NULL", 1},
      {"email when sms is off", {{"email_enabled", true}}, 1, "+3 hours", "confirmed", false,
       "email jane@example.com Appointment reminder — Fix-It Corner", 1},
      {"nobody to reach", {{"sms_enabled", true}, {"email_enabled", true}}, 4, "+3 hours",
       "booked", false, "", 1},
      {"only e-mail on file, only sms on", {{"sms_enabled", true}}, 3, "+3 hours", "booked",
       false, "", 1},
      {"both channels off", json::object(), 1, "+3 hours", "booked", false, "", 0},
      {"25 hours ahead", {{"sms_enabled", true}}, 1, "+25 hours", "booked", false, "", 0},
      {"already started", {{"sms_enabled", true}}, 1, "-1 minutes", "booked", false, "", 0},
      {"this minute", {{"sms_enabled", true}}, 1, "+0 minutes", "booked", false, "", 0},
      {"arrived", {{"sms_enabled", true}}, 1, "+3 hours", "arrived", false, "", 0},
      {"cancelled", {{"sms_enabled", true}}, 1, "+3 hours", "cancelled", false, "", 0},
      {"no_show", {{"sms_enabled", true}}, 1, "+3 hours", "no_show", false, "", 0},
      {"deleted", {{"sms_enabled", true}}, 1, "+3 hours", "booked", true, "", 0},
      {"no customer", {{"sms_enabled", true}}, 0, "+3 hours", "booked", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shop.sql("DELETE FROM messages; DELETE FROM appointments;");
    // Every case turns reminders on, and the case's own settings are merged over that.
    json cfg = {{"auto_notify_appointment", true}};
    cfg.update(c.config);
    shop.configure(cfg);
    // start_at is the local time now, shifted by the case's modifier, to the minute. deleted_at is
    // set only in the deleted case.
    shop.sql(std::string("INSERT INTO appointments (customer_id, title, start_at, end_at, "
                         "status, deleted_at) VALUES (") +
             (c.customer ? std::to_string(c.customer) : "NULL") +
             ", 'Visit', strftime('%Y-%m-%d %H:%M', 'now', 'localtime', '" + c.start +
             "'), 'x', '" + c.status + "', " + (c.deleted ? "datetime('now')" : "NULL") + ")");
    ASSERT_TRUE(notify::queue_appointment_reminders(shop.db()));
    // An empty string stands for no queued message, matching the cases' "".
    std::string queued = shop.count("messages")
                             ? shop.value("SELECT channel || ' ' || recipient || ' ' || "
                                          "COALESCE(subject, 'NULL') FROM messages")
                             : "";
    EXPECT_EQ(queued, c.queued);
    EXPECT_EQ(shop.value("SELECT reminder_sent FROM appointments"), std::to_string(c.marked));
    if (!queued.empty()) {
      // A reminder row belongs to the customer and to no ticket.
      EXPECT_EQ(shop.value("SELECT ticket_id IS NULL AND customer_id = 1 FROM messages"), "1");
      // Marked: the next cycle queues nothing more.
      ASSERT_TRUE(notify::queue_appointment_reminders(shop.db()));
      EXPECT_EQ(shop.count("messages"), 1);
    }
  }
}

// An appointment has no ticket, so {ticket} and {device} stay as written while {customer} and
// {shop} are filled in.
TEST(Reminders, CustomTextKeepsTicketPlaceholders) {
  MessagingShop shop;
  shop.configure({{"sms_enabled", true}, {"auto_notify_appointment", true}});
  shop.ok("save_notify_templates",
          {{"templates",
            {{"reminder",
              {{"sms", "{customer}: {ticket} {device} at {shop}"},
               {"email_subject", "s"},
               {"email_body", "b"}}}}}});
  shop.sql("INSERT INTO appointments (customer_id, title, start_at, end_at) VALUES "
           "(1, 'Screen', strftime('%Y-%m-%d %H:%M', 'now', 'localtime', '+3 hours'), 'x')");
  ASSERT_TRUE(notify::queue_appointment_reminders(shop.db()));
  EXPECT_EQ(shop.value("SELECT body FROM messages"), "Jane Smith: {ticket} {device} at Fix-It Corner");
}

// A reminder and its mark stand or fall together, also when the COMMIT is what fails, and the
// connection is not left inside the transaction.
TEST(Reminders, AFailedCommitLeavesNeitherReminderNorMarkNorAnOpenTransaction) {
  MessagingShop shop;
  shop.configure({{"sms_enabled", true}, {"auto_notify_appointment", true}});
  // A deferred foreign key is checked only at COMMIT.
  shop.sql("CREATE TABLE trap (c INTEGER REFERENCES customers(id) DEFERRABLE INITIALLY DEFERRED);"
           "CREATE TRIGGER trap_messages AFTER INSERT ON messages BEGIN "
           "INSERT INTO trap VALUES (999); END;"
           "INSERT INTO appointments (customer_id, title, start_at, end_at) VALUES "
           "(1, 'Screen', strftime('%Y-%m-%d %H:%M', 'now', 'localtime', '+3 hours'), 'x')");
  // The trigger adds a row referring to customer 999. The deferred key check fails at COMMIT, and
  // the call returns that error.
  auto r = notify::queue_appointment_reminders(shop.db());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "database error: FOREIGN KEY constraint failed");
  // The failed COMMIT leaves no open transaction, and neither the message nor the mark remains.
  EXPECT_FALSE(shop.db().with([](corvane::Conn& c) { return c.in_transaction(); }));
  EXPECT_EQ(shop.count("messages"), 0);
  EXPECT_EQ(shop.value("SELECT reminder_sent FROM appointments"), "0");
  shop.sql("DROP TRIGGER trap_messages");
  // Without the trigger, the appointment that is still unmarked gets its reminder on the next
  // call.
  ASSERT_TRUE(notify::queue_appointment_reminders(shop.db()));
  EXPECT_EQ(shop.count("messages"), 1);
}

// ---- ticket messages

TEST(TicketMessages, QueueingRefusals) {
  // Every refusal leaves the queue empty. From the cases: a switched-off channel is reported
  // before the event is checked, and an unknown event before the ticket. A missing ticket comes
  // back as the raw database error. Channel names must match exactly, so "SMS" is unknown.
  MessagingShop shop;
  int64_t jane = shop.create_ticket();
  int64_t bob = shop.create_ticket({{"customer_id", 2}, {"asset_id", 2}});
  // The second customer's phone is a single space and the e-mail is empty, and both are treated as
  // missing.
  shop.sql("UPDATE customers SET phone = ' ', email = '' WHERE id = 2");
  struct Case {
    json config;
    int64_t ticket;
    const char* channel;
    const char* event;
    std::string error;
  } cases[] = {
      {{{"sms_enabled", false}}, jane, "sms", "ready",
       "SMS isn't set up yet (Settings → Notifications)."},
      {{{"email_enabled", false}}, jane, "email", "nope",
       "Email isn't set up yet (Settings → Notifications)."},
      {{{"email_enabled", true}}, jane, "email", "nope", "No template for that event."},
      {{{"email_enabled", true}}, 999, "email", "ready", "database error: Query returned no rows"},
      {{{"sms_enabled", true}}, bob, "sms", "ready", "This customer has no phone number."},
      {{{"email_enabled", true}}, bob, "email", "ready", "This customer has no email address."},
      {{{"sms_enabled", true}}, jane, "SMS", "ready", "Unknown channel."},
      {{{"sms_enabled", true}}, jane, "fax", "ready", "Unknown channel."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.channel) + " " + c.event);
    shop.configure(c.config);
    EXPECT_EQ(shop.err("notify_ticket",
                       {{"ticketId", c.ticket}, {"channel", c.channel}, {"event", c.event}}),
              c.error);
    EXPECT_EQ(shop.count("messages"), 0);
  }
}

TEST(TicketMessages, NotifyTicketRendersQueuesAndSends) {
  MessagingShop shop;
  shop.configure({{"sms_enabled", true}, {"email_enabled", true}});
  int64_t id = shop.create_ticket();
  int64_t bare = shop.create_ticket({{"asset_id", nullptr}});
  // With e-mail on, the command renders the received template, queues it and sends it in the same
  // call, so the row ends up sent.
  shop.ok("notify_ticket", {{"ticketId", id}, {"channel", "email"}, {"event", "received"}});
  EXPECT_EQ(shop.value("SELECT status || '|' || recipient || '|' || subject || '|' || body "
                       "FROM messages"),
            "sent|jane@example.com|We've received your iPhone 12 — Fix-It Corner|Hi Jane "
            "Smith,\n\nWe've booked in your iPhone 12 as repair #1001. We'll update you as it "
            "progresses.\n\nThanks,\nFix-It Corner");
  ASSERT_EQ(shop.smtp.messages().size(), 1u);

  // No item: "device". A phone kept with its blanks; the failure is stored, not returned.
  shop.sql("UPDATE customers SET phone = ' 555-0101 ' WHERE id = 1");
  shop.sms.replies({{{"status", 400}, {"body", "bad number"}}});
  // The 400 reply doesn't fail the command; the row stays queued and carries the error.
  shop.ok("notify_ticket", {{"ticketId", bare}, {"channel", "sms"}, {"event", "ready"}});
  EXPECT_EQ(shop.value("SELECT recipient || '|' || COALESCE(subject, 'NULL') || '|' || body || "
                       "'|' || status || '|' || error FROM messages WHERE ticket_id = " +
                       std::to_string(bare)),
            " 555-0101 |NULL|Hi Jane Smith, good news — your device (repair #1002) is ready for "
            "pickup at Fix-It Corner. Thanks!|queued|Twilio 400: bad number");

  // A custom reminder text on a ticket gets all four variables.
  shop.ok("save_notify_templates",
          {{"templates",
            {{"reminder", {{"sms", "{device} #{ticket}"}, {"email_subject", ""}, {"email_body", ""}}}}}});
  // On a ticket, the reminder template gets {device} and {ticket} filled, unlike an appointment
  // reminder.
  ASSERT_TRUE(notify::queue_ticket_event(shop.db(), id, "sms", "reminder"));
  EXPECT_EQ(shop.value("SELECT body FROM messages ORDER BY id DESC LIMIT 1"), "iPhone 12 #1001");

  // Newest first, per ticket or all of them, with a limit.
  json all = shop.ok("list_messages", {{"ticketId", nullptr}, {"limit", nullptr}});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_GT(all[0]["id"], all[1]["id"]);
  EXPECT_EQ(all[2]["channel"], "email");
  EXPECT_EQ(all[2]["sent_at"].is_string(), true);
  EXPECT_EQ(all[1]["error"], "Twilio 400: bad number");
  EXPECT_EQ(shop.ok("list_messages", {{"ticketId", bare}, {"limit", nullptr}}).size(), 1u);
  EXPECT_EQ(shop.ok("list_messages", {{"ticketId", id}, {"limit", 1}}).size(), 1u);
  // A limit of -1 still returns all three rows.
  EXPECT_EQ(shop.ok("list_messages", {{"ticketId", nullptr}, {"limit", -1}}).size(), 3u);
  std::vector<std::string> keys;
  for (auto& [k, _] : all[0].items()) keys.push_back(k);
  // Each listed row carries eleven fields.
  EXPECT_EQ(keys.size(), 11u);
}

TEST(TicketMessages, TestMessagesGoOutAtOnceAndAreNotStored) {
  MessagingShop shop;
  // Each channel reports that it isn't configured, and an unknown channel is refused, before
  // anything is sent.
  EXPECT_EQ(shop.err("send_test_notification", {{"channel", "email"}, {"recipient", "a@b.test"}}),
            "email not configured");
  EXPECT_EQ(shop.err("send_test_notification", {{"channel", "sms"}, {"recipient", "1"}}),
            "sms not configured");
  EXPECT_EQ(shop.err("send_test_notification", {{"channel", "pigeon"}, {"recipient", "1"}}),
            "unknown channel");
  shop.configure({{"sms_enabled", true}, {"email_enabled", true}});
  // A test SMS goes straight to the peer with the fixed text, URL-encoded in the request body.
  shop.ok("send_test_notification", {{"channel", "sms"}, {"recipient", "+1 555"}});
  EXPECT_EQ(shop.sms.requests().at(0)["body"],
            "To=%2B1%20555&From=%2B15550100&Body=Test%20message%20from%20Fix-It%20Corner%20%E2%80%94"
            "%20notifications%20are%20working.");
  shop.ok("send_test_notification", {{"channel", "email"}, {"recipient", "a@b.test"}});
  ASSERT_EQ(shop.smtp.messages().size(), 1u);
  // The Subject header is sent as a UTF-8 base64 encoded word.
  EXPECT_NE(shop.smtp.messages()[0]["data"].get<std::string>().find("Subject: =?UTF-8?B?"),
            std::string::npos);
  // Test messages leave no row in the queue.
  EXPECT_EQ(shop.count("messages"), 0);
}

// ---- automatic messages of the ticket commands

TEST(AutomaticMessages, ReceivedOnCreateAndReadyOnAReadyStatus) {
  MessagingShop shop;
  // From the cases: nothing is sent unless the matching auto_notify switch is on. The received
  // message prefers SMS and uses e-mail only when SMS is off, so a customer without a phone gets
  // nothing while SMS is on. The ready message follows only the status named ready, and needs an
  // enabled channel.
  struct Case {
    const char* name;
    json config;
    json ticket;            // create_ticket overrides
    const char* status;     // then set_ticket_status to this, or nullptr
    const char* expect;     // "channel event-subject-or-body-start ..." per row, joined by ';'
  } cases[] = {
      {"switches off", {{"sms_enabled", true}}, json::object(), "ready", ""},
      {"received by sms", {{"sms_enabled", true}, {"email_enabled", true},
                           {"auto_notify_received", true}}, json::object(), nullptr,
       "sms|sent|Hi Jane Smith, we've booked in your iPhone 12 as repair #1001 at Fix-It Corner. "
       "We'll keep you posted."},
      {"received by email when sms is off", {{"email_enabled", true},
                                             {"auto_notify_received", true}},
       json::object(), nullptr, "email|sent|We've received your iPhone 12 — Fix-It Corner"},
      {"no phone with sms on: nothing", {{"sms_enabled", true}, {"email_enabled", true},
                                         {"auto_notify_received", true}},
       {{"customer_id", 3}}, nullptr, ""},
      {"ready", {{"sms_enabled", true}, {"auto_notify_ready", true}}, json::object(), "ready",
       "sms|sent|Hi Jane Smith, good news — your iPhone 12 (repair #1001) is ready for pickup at "
       "Fix-It Corner. Thanks!"},
      {"not a ready status", {{"sms_enabled", true}, {"auto_notify_ready", true}},
       json::object(), "in_progress", ""},
      {"ready, but no channel", {{"auto_notify_ready", true}}, json::object(), "ready", ""},
  };
  // Customer 3 has an e-mail but no phone.
  shop.sql("INSERT INTO customers (id, name, email) VALUES (3, 'Eve Email', 'eve@example.com')");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting the counter to 1000 makes each case's ticket #1001, the number the expected texts
    // carry.
    shop.sql("DELETE FROM messages; DELETE FROM ticket_events; DELETE FROM tickets;"
             "UPDATE counters SET value = 1000 WHERE name = 'ticket_number'");
    shop.configure(c.config);
    int64_t id = shop.create_ticket(c.ticket);
    ASSERT_GT(id, 0);
    if (c.status) shop.ok("set_ticket_status", {{"ticketId", id}, {"statusKey", c.status},
                                                {"employeeId", nullptr}});
    std::string rows;
    auto got = shop.db().with([](corvane::Conn& conn) {
      // COALESCE shows the subject for e-mail rows and the body for SMS rows, which have no
      // subject.
      return conn.query(
          "SELECT channel || '|' || status || '|' || COALESCE(subject, body) FROM messages",
          [](const corvane::Row& r) { return r.text(0); });
    });
    ASSERT_TRUE(got);
    for (const auto& r : *got) rows += (rows.empty() ? "" : ";") + r;
    EXPECT_EQ(rows, c.expect);
  }
}

TEST(AutomaticMessages, TheTicketCommandSucceedsWhateverHappensToTheMessage) {
  MessagingShop shop;
  shop.configure({{"sms_enabled", true}, {"auto_notify_received", true},
                  {"auto_notify_ready", true}});
  // The peer closes the connection, so the send fails.
  shop.sms.replies({{{"close", true}}});
  int64_t id = shop.create_ticket();
  // The ticket is still created, and the received message stays queued after one attempt with its
  // error kept.
  EXPECT_EQ(shop.value("SELECT status || ' ' || attempts FROM messages"), "queued 1");
  EXPECT_NE(shop.value("SELECT error FROM messages"), "NULL");
  // Asking again for the ready status it already has queues the ready message again.
  shop.sms.replies({{{"status", 201}}});
  // The peer now answers 201. Each set_ticket_status to ready queues one more ready message.
  shop.ok("set_ticket_status", {{"ticketId", id}, {"statusKey", "ready"}, {"employeeId", nullptr}});
  shop.ok("set_ticket_status", {{"ticketId", id}, {"statusKey", "ready"}, {"employeeId", nullptr}});
  EXPECT_EQ(shop.count("messages"), 3);
  // All three rows are sent, including the earlier received message that failed, so a later
  // command's send pass also retries rows still queued.
  EXPECT_EQ(shop.value("SELECT COUNT(*) FROM messages WHERE status = 'sent'"), "3");
}

}  // namespace
