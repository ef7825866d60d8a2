// The message queue: ticket messages and appointment reminders go in, the send pass takes
// them out, the start-up sweep settles rows whose delivery was cut short, and the sender
// thread runs the cycle.
#include <curl/curl.h>

#include <iostream>
#include <mutex>
#include <thread>

#include "notify.hpp"
#include "text.hpp"

namespace corvane {

void to_json(ojson& j, const MessageRow& m) {
  j = ojson{{"id", m.id},
            {"customer_id", codec::encode(m.customer_id)},
            {"ticket_id", codec::encode(m.ticket_id)},
            {"channel", m.channel},
            {"recipient", m.recipient},
            {"subject", codec::encode(m.subject)},
            {"body", m.body},
            {"status", m.status},
            {"error", codec::encode(m.error)},
            {"created_at", m.created_at},
            {"sent_at", codec::encode(m.sent_at)}};
}

namespace notify {
namespace {

// Holding it is the right to run a send pass; it guards no data and is only ever tried.
std::mutex& send_lock() {
  // A function-local static, built once with thread-safe initialisation; there is one for the
  // whole process, so passes on different Db objects never overlap either.
  static std::mutex m;
  return m;
}

// Status, attempts and created_at are left to the table's column defaults.
constexpr std::string_view kInsertMessage =
    "INSERT INTO messages (customer_id, ticket_id, channel, recipient, subject, body) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

// An absent value, or one that is empty after text::trim, counts as no contact.
bool blank(const std::optional<std::string>& s) { return !s || text::trim(*s).empty(); }

struct Pending {
  int64_t id = 0;
  std::string channel;
  std::string recipient;
  std::optional<std::string> subject;
  std::string body;
};

// A row with any other channel fails each attempt with "unknown channel" and is requeued like a
// network failure until its attempts reach kMaxAttempts.
std::optional<std::string> deliver(const NotifyConfig& cfg, const Pending& m) {
  if (m.channel == "sms") return send_sms(cfg, m.recipient, m.body);
  if (m.channel == "email") return send_email(cfg, m.recipient, m.subject.value_or(""), m.body);
  return "unknown channel";
}

// SMS when it is switched on, else e-mail; none when both are off.
std::optional<std::string_view> auto_channel(const NotifyConfig& cfg) {
  if (cfg.sms_enabled) return "sms";
  if (cfg.email_enabled) return "email";
  return std::nullopt;
}

// The channel follows the switches, not the customer: with SMS on and no phone on file,
// queue_ticket_event fails and nothing is sent by e-mail instead. The pass still runs and delivers
// whatever else is queued.
void queue_and_send(Db& db, int64_t ticket_id, const NotifyConfig& cfg, std::string_view event) {
  auto channel = auto_channel(cfg);
  if (!channel) return;
  (void)queue_ticket_event(db, ticket_id, *channel, event);
  (void)send_pending(db);
}

}  // namespace

// A caller that finds a pass running gets success at once, so a message just queued may wait for
// the sender thread's next cycle. Each pass reads the settings once and takes at most kPassSize
// queued rows, lowest id first, whose attempts are below kMaxAttempts.
Status send_pending(Db& db) {
  std::unique_lock lock(send_lock(), std::try_to_lock);
  if (!lock.owns_lock()) return {};

  NotifyConfig cfg = get_config(db);
  TRY_ASSIGN(auto rows, db.with([](Conn& c) {
               return c.query(
                   "SELECT id, channel, recipient, subject, body FROM messages "
                   "WHERE status = 'queued' AND attempts < ?1 ORDER BY id LIMIT ?2",
                   [](const Row& r) {
                     return Pending{r.i64(0), r.text(1), r.text(2), r.opt_text(3), r.text(4)};
                   },
                   kMaxAttempts, kPassSize);
             }));
  // A database failure returns through TRY and leaves the remaining rows queued for a later pass.
  for (const auto& m : rows) {
    // Claimed just before delivery, so a pass cut short leaves at most this one row behind.
    TRY(db.with([&](Conn& c) {
      return c.exec(
          "UPDATE messages SET status = 'sending', attempts = attempts + 1 WHERE id = ?1", m.id);
    }));
    auto failure = deliver(cfg, m);  // outside the Db lock: this waits on the network
    // attempts was raised at the claim, so the count already includes this try: attempts 5 becomes
    // 6, and a failure marks the row failed; attempts 2 becomes 3, and the row goes back to queued
    // with its error.
    TRY(db.with([&](Conn& c) -> Result<int64_t> {
      if (!failure)
        return c.exec(
            "UPDATE messages SET status = 'sent', sent_at = datetime('now'), error = NULL "
            "WHERE id = ?1",
            m.id);
      return c.exec(
          "UPDATE messages SET error = ?2, "
          "status = CASE WHEN attempts >= ?3 THEN 'failed' ELSE 'queued' END WHERE id = ?1",
          m.id, *failure, kMaxAttempts);
    }));
  }
  return {};
}

// A row claimed by a live pass is also 'sending', so this must run before any pass starts.
// COALESCE turns a NULL error into '', so the note is appended after any earlier error text.
Status reconcile_stuck_sending(Db& db) {
  return db.with([](Conn& c) -> Status {
    TRY(c.exec(
        "UPDATE messages SET status = 'failed', error = COALESCE(error, '') || ?1 "
        "WHERE status = 'sending'",
        kInterruptedNote));
    return {};
  });
}

// The checks run in this order: channel switch, template, ticket. An unknown channel passes both
// switch checks and is refused only after the ticket query.
Status queue_ticket_event(Db& db, int64_t ticket_id, std::string_view channel,
                          std::string_view event) {
  NotifyConfig cfg = get_config(db);
  if (channel == "sms" && !cfg.sms_enabled)
    return fail("SMS isn't set up yet (Settings → Notifications).");
  if (channel == "email" && !cfg.email_enabled)
    return fail("Email isn't set up yet (Settings → Notifications).");
  TemplateMap templates = get_templates(db);
  auto t = templates.events.find(std::string(event));
  if (t == templates.events.end()) return fail("No template for that event.");
  std::string shop = shop_name(db);

  struct TicketData {
    int64_t number;
    int64_t customer_id;
    std::string name;
    std::optional<std::string> phone, email, device;
  };
  TRY_ASSIGN(TicketData d, db.with([&](Conn& c) {
               return c.query_one(
                   "SELECT t.number, c.id, c.name, c.phone, c.email, a.name FROM tickets t "
                   "JOIN customers c ON c.id = t.customer_id "
                   "LEFT JOIN assets a ON a.id = t.asset_id WHERE t.id = ?1",
                   [](const Row& r) {
                     return TicketData{r.i64(0),      r.i64(1),      r.text(2),
                                       r.opt_text(3), r.opt_text(4), r.opt_text(5)};
                   },
                   ticket_id);
             }));

  std::string recipient;
  if (channel == "sms") {
    // The phone is checked trimmed but stored as read.
    if (blank(d.phone)) return fail("This customer has no phone number.");
    recipient = *d.phone;
  } else if (channel == "email") {
    if (blank(d.email)) return fail("This customer has no email address.");
    recipient = *d.email;
  } else {
    return fail("Unknown channel.");
  }

  std::string number = std::to_string(d.number);
  // With no asset or no asset name, {device} renders as "device".
  std::string device = d.device.value_or("device");
  // Vars holds views into d.name, shop, device and number, which all outlive the render calls
  // below.
  Vars vars{{"customer", d.name}, {"shop", shop}, {"device", device}, {"ticket", number}};
  std::optional<std::string> subject;
  std::string body;
  if (channel == "email") {
    subject = render(t->second.email_subject, vars);
    body = render(t->second.email_body, vars);
  } else {
    body = render(t->second.sms, vars);
  }
  return db.with([&](Conn& c) -> Status {
    TRY(c.exec(kInsertMessage, d.customer_id, ticket_id, channel, recipient, subject, body));
    return {};
  });
}

// Nothing is done unless the reminder switch and at least one channel are on.
Status queue_appointment_reminders(Db& db) {
  NotifyConfig cfg = get_config(db);
  if (!cfg.auto_notify_appointment || (!cfg.email_enabled && !cfg.sms_enabled)) return {};

  struct Due {
    int64_t id, customer_id;
  };
  // start_at holds minutes and the bounds seconds: this takes appointments starting after
  // the current minute and no later than the same minute tomorrow.
  TRY_ASSIGN(auto due, db.with([](Conn& c) {
               return c.query(
                   "SELECT id, customer_id FROM appointments WHERE deleted_at IS NULL "
                   "AND reminder_sent = 0 AND customer_id IS NOT NULL "
                   "AND status IN ('booked', 'confirmed') "
                   "AND start_at >= datetime('now', 'localtime') "
                   "AND start_at <= datetime('now', 'localtime', '+1 day')",
                   [](const Row& r) { return Due{r.i64(0), r.i64(1)}; });
             }));
  if (due.empty()) return {};
  TemplateMap templates = get_templates(db);
  auto t = templates.events.find("reminder");
  if (t == templates.events.end()) return {};
  std::string shop = shop_name(db);

  struct Contact {
    std::string name;
    std::optional<std::string> phone, email;
  };
  // A failed transaction returns through TRY and ends the loop; the remaining appointments are
  // reached in a later cycle while they are still inside the window.
  for (const auto& a : due) {
    TRY_ASSIGN(auto who, db.with([&](Conn& c) {
                 return c.query_opt(
                     "SELECT name, phone, email FROM customers WHERE id = ?1",
                     [](const Row& r) { return Contact{r.text(0), r.opt_text(1), r.opt_text(2)}; },
                     a.customer_id);
               }));
    if (!who) continue;  // looked at again next cycle, while it is inside the window

    std::optional<std::string> channel, recipient, subject;
    // SMS is used only when there is a phone on file. With both channels on and a blank phone, the
    // reminder goes by e-mail.
    if (!blank(who->phone) && cfg.sms_enabled) {
      channel = "sms";
      recipient = who->phone;
    } else if (cfg.email_enabled && !blank(who->email)) {
      channel = "email";
      recipient = who->email;
    }
    if (!channel) {
      // Nobody to reach: mark it so it is not looked at every minute for a day.
      (void)db.with([&](Conn& c) {
        return c.exec("UPDATE appointments SET reminder_sent = 1 WHERE id = ?1", a.id);
      });
      continue;
    }
    // Only customer and shop are filled, so a {device} or {ticket} in a stored reminder template
    // is sent literally.
    Vars vars{{"customer", who->name}, {"shop", shop}};
    std::string body;
    if (*channel == "email") {
      subject = render(t->second.email_subject, vars);
      body = render(t->second.email_body, vars);
    } else {
      body = render(t->second.sms, vars);
    }
    // The reminder and its mark stand or fall together; a failed COMMIT rolls back too, so
    // the connection is never left inside the transaction.
    TRY(db.with([&](Conn& c) -> Status {
      TRY_ASSIGN(Tx tx, Tx::begin(c));
      TRY(c.exec(kInsertMessage, a.customer_id, nullptr, *channel, *recipient, subject, body));
      TRY(c.exec("UPDATE appointments SET reminder_sent = 1 WHERE id = ?1", a.id));
      return tx.commit();
    }));
  }
  return {};
}

// The check ?1 IS NULL makes the ticket filter optional, so with no ticket_id every message is
// listed, newest id first, up to limit.
Result<std::vector<MessageRow>> list_messages(Db& db, std::optional<int64_t> ticket_id,
                                              int64_t limit) {
  return db.with([&](Conn& c) {
    return c.query(
        "SELECT id, customer_id, ticket_id, channel, recipient, subject, body, status, error, "
        "created_at, sent_at FROM messages WHERE (?1 IS NULL OR ticket_id = ?1) "
        "ORDER BY id DESC LIMIT ?2",
        [](const Row& r) {
          return MessageRow{r.i64(0),       r.opt_i64(1), r.opt_i64(2),  r.text(3),
                            r.text(4),      r.opt_text(5), r.text(6),    r.text(7),
                            r.opt_text(8),  r.text(9),    r.opt_text(10)};
        },
        ticket_id, limit);
  });
}

// Checks no enable switch itself, uses no template and records nothing in messages; the result
// comes straight from the sender.
std::optional<std::string> send_test(Db& db, std::string_view channel,
                                     const std::string& recipient) {
  NotifyConfig cfg = get_config(db);
  std::string shop = shop_name(db, "your shop");
  std::string body = "Test message from " + shop + " — notifications are working.";
  if (channel == "sms") return send_sms(cfg, recipient, body);
  if (channel == "email") return send_email(cfg, recipient, "Test — " + shop, body);
  return "unknown channel";
}

void auto_received(Db& db, int64_t ticket_id) {
  NotifyConfig cfg = get_config(db);
  if (!cfg.auto_notify_received) return;
  queue_and_send(db, ticket_id, cfg, "received");
}

void auto_ready(Db& db, int64_t ticket_id, std::string_view status_key) {
  NotifyConfig cfg = get_config(db);
  if (!cfg.auto_notify_ready) return;
  // A failed look-up counts as not ready: the status change itself has already succeeded.
  auto ready = db.with([&](Conn& c) {
    return c.query_opt("SELECT is_ready FROM ticket_statuses WHERE key = ?1",
                       [](const Row& r) { return r.i64(0) != 0; }, status_key);
  });
  // ready holds an optional bool inside a result. The three tests reject a failed query, a status
  // key with no row, and a status whose is_ready is 0.
  if (!ready || !*ready || !**ready) return;
  queue_and_send(db, ticket_id, cfg, "ready");
}

// The shared_ptr copy keeps the Db alive for the whole cycle. Reminders are queued first, so this
// same pass can send them.
void run_cycle(AppState& app) {
  std::shared_ptr<Db> db = app.db;
  if (!db) return;
  (void)queue_appointment_reminders(*db);
  (void)send_pending(*db);
}

// The thread holds app by reference, so the AppState must outlive it. If std::thread can't start
// the thread, it throws std::system_error and the process exits with status 1.
void spawn(AppState& app) {
  // libcurl's global set-up must not race with a first transfer on another thread.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  try {
    std::thread([&app] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        run_cycle(app);
      }
    }).detach();
  } catch (const std::system_error&) {
    std::cerr << "failed to spawn thread\n";
    std::exit(1);
  }
}

}  // namespace notify
}  // namespace corvane
