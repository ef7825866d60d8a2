#pragma once
// Customer messaging: the notification settings and templates (notify_config.cpp), the e-mail
// and SMS senders (notify_send.cpp), and the message queue with its send pass, ticket messages,
// appointment reminders and the sender thread (notify_queue.cpp).
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app.hpp"
#include "db.hpp"
#include "json.hpp"

namespace corvane {

// The shop's accounts and the switches of the automatic messages, stored as one JSON object
// under "notify.config". Every member may be absent when read.
struct NotifyConfig {
  bool email_enabled = false;
  std::string email_from;
  std::string smtp_host;
  uint16_t smtp_port = 0;  // 0: the default port of the TLS mode
  std::string smtp_user;
  std::string smtp_pass;
  bool smtp_starttls = false;
  bool sms_enabled = false;
  std::string twilio_sid;
  std::string twilio_token;
  std::string sms_from;
  bool auto_notify_ready = false;
  bool auto_notify_received = false;
  bool auto_notify_appointment = false;
};
void decode_into(const json& j, NotifyConfig& c);

// What the page is shown of the settings: the two secrets never leave the back end; the page
// only learns whether one is stored.
struct NotifyConfigView {
  NotifyConfig config;  // secrets blanked
  bool smtp_pass_set = false;
  bool twilio_token_set = false;
};
void to_json(ojson& j, const NotifyConfigView& v);

struct NotifyChannels {
  bool email_enabled = false;
  bool sms_enabled = false;
};
void to_json(ojson& j, const NotifyChannels& c);

struct EventTemplate {
  std::string sms;
  std::string email_subject;
  std::string email_body;
};
void decode_into(const json& j, EventTemplate& t);

// Event key ("received", "ready", "reminder", or any key the owner stored) to its texts.
struct TemplateMap {
  std::map<std::string, EventTemplate> events;
};
void decode_into(const json& j, TemplateMap& m);
void to_json(ojson& j, const TemplateMap& m);

struct MessageRow {
  int64_t id = 0;
  std::optional<int64_t> customer_id;
  std::optional<int64_t> ticket_id;
  std::string channel;
  std::string recipient;
  std::optional<std::string> subject;
  std::string body;
  std::string status;
  std::optional<std::string> error;
  std::string created_at;
  std::optional<std::string> sent_at;
};
void to_json(ojson& j, const MessageRow& m);

namespace notify {

// ---- settings and templates

inline constexpr const char* kConfigKey = "notify.config";
inline constexpr const char* kTemplatesKey = "notify.templates";

// The stored value, or none when absent or unreadable.
std::optional<std::string> kv_get(Conn& c, std::string_view key);
// Never fails: absent or unreadable settings give the default record (everything off).
NotifyConfig get_config(Conn& c);
NotifyConfig get_config(Db& db);
// An empty password or token keeps the one stored before.
Status save_config(Db& db, const NotifyConfig& in);
NotifyConfigView view_of(const NotifyConfig& c);

TemplateMap default_templates();
// The built-in templates overlaid by the stored ones, all or nothing.
TemplateMap get_templates(Db& db);
Status save_templates(Db& db, const TemplateMap& m);

using Vars = std::vector<std::pair<std::string_view, std::string_view>>;
// Replaces each "{name}" of a variable by its value in one left-to-right scan, so a value is
// never itself searched for placeholders (a customer named "{shop}" stays so).
std::string render(std::string_view text, const Vars& vars);

// The stored shop name, else `fallback`.
std::string shop_name(Db& db, std::string_view fallback = "our shop");

// ---- senders

// Where the senders connect: program configuration, not a user setting. Release builds keep
// the defaults; tests and automation builds point them at their own loopback peers.
struct Peers {
  std::string sms_base = "https://api.twilio.com";  // scheme and host of the SMS service
  std::string ca_file;  // trust store for both senders; empty: the system's
};
Peers peers();
void set_peers(Peers p);

// None on success, else the failure text. Neither holds a lock nor touches the database.
std::optional<std::string> send_email(const NotifyConfig& cfg, const std::string& to,
                                      const std::string& subject, const std::string& body);
std::optional<std::string> send_sms(const NotifyConfig& cfg, const std::string& to,
                                    const std::string& body);

// The plain-text message as it goes on the wire (headers, blank line, base64 body), or the
// failure text. Exposed for the tests of header encoding.
struct Mailbox {
  std::string name;     // display name, may be empty
  std::string address;  // local@domain
};
std::optional<Mailbox> parse_mailbox(std::string_view text);
std::expected<std::string, std::string> build_message(const Mailbox& from, const Mailbox& to,
                                                      const std::string& subject,
                                                      const std::string& body);

// ---- queue

inline constexpr int kMaxAttempts = 6;
inline constexpr int kPassSize = 25;
inline constexpr const char* kInterruptedNote =
    " [interrupted before send could be confirmed — not resent]";

// One send pass; returns at once with success when another pass is running.
Status send_pending(Db& db);
// Start-up: rows left in 'sending' become 'failed' and are never sent again.
Status reconcile_stuck_sending(Db& db);
// Renders the event's template for the ticket's customer and queues it; never sends.
Status queue_ticket_event(Db& db, int64_t ticket_id, std::string_view channel,
                          std::string_view event);
// Queues tomorrow's reminders of booked and confirmed appointments.
Status queue_appointment_reminders(Db& db);
Result<std::vector<MessageRow>> list_messages(Db& db, std::optional<int64_t> ticket_id,
                                              int64_t limit);
// The owner's test message, sent at once without the queue.
std::optional<std::string> send_test(Db& db, std::string_view channel,
                                     const std::string& recipient);

// The automatic messages of the ticket commands, run after their change has been committed:
// when the switch is on (and, for "ready", the new status is a ready one) and a channel is
// enabled, queue the event by SMS when SMS is on, else by e-mail, then run one pass. Their
// failures are dropped: the ticket command never depends on the message.
void auto_received(Db& db, int64_t ticket_id);
void auto_ready(Db& db, int64_t ticket_id, std::string_view status_key);

// One cycle of the sender thread; does nothing while no database is registered.
void run_cycle(AppState& app);
// Starts the detached sender thread: a cycle 60 s after start, then 60 s after each ends.
void spawn(AppState& app);

}  // namespace notify
}  // namespace corvane
