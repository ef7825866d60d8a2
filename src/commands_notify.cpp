// The commands of customer messaging: notification settings, templates, ticket messages.
#include "commands.hpp"
#include "notify.hpp"

namespace corvane {
namespace commands {
namespace {

Result<NotifyConfigView> get_notify_config(AppState& s) {
  // Only the owner can read the settings. The page gets notify::view_of's form of the stored
  // config, not the NotifyConfig itself.
  TRY(require_owner(s.session));
  return notify::view_of(notify::get_config(s.database()));
}

Result<void> save_notify_config(AppState& s, NotifyConfig config) {
  TRY(require_owner(s.session));
  return notify::save_config(s.database(), config);
}

// The page's settings screen shows the texts before anybody signs in.
Result<TemplateMap> get_notify_templates(AppState& s) {
  // No check of any kind applies here, while saving the same templates needs the owner.
  return notify::get_templates(s.database());
}

Result<void> save_notify_templates(AppState& s, TemplateMap templates) {
  TRY(require_owner(s.session));
  return notify::save_templates(s.database(), templates);
}

Result<NotifyChannels> notify_channels(AppState& s) {
  // Any signed-in employee can call this, with no area required. Only the two enabled flags are
  // copied out, so non-owners learn which channels are on without reading the config.
  TRY(s.session.require_signed_in());
  NotifyConfig c = notify::get_config(s.database());
  return NotifyChannels{c.email_enabled, c.sms_enabled};
}

Result<void> notify_ticket(AppState& s, int64_t ticket_id, std::string channel,
                           std::string event) {
  TRY(s.session.require_area("repairs"));
  // The message must queue successfully before any delivery is tried. If queuing fails, the
  // command fails and nothing is sent.
  TRY(notify::queue_ticket_event(s.database(), ticket_id, channel, event));
  (void)notify::send_pending(s.database());  // delivery failures are kept with the message
  // The send result is discarded, so the command reports success as soon as the message is queued.
  return {};
}

Result<std::vector<MessageRow>> list_messages(AppState& s, std::optional<int64_t> ticket_id,
                                              std::optional<int64_t> limit) {
  TRY(s.session.require_area("repairs"));
  // An unset ticket id is passed through as is, and the limit defaults to 100.
  return notify::list_messages(s.database(), ticket_id, limit.value_or(100));
}

Result<void> send_test_notification(AppState& s, std::string channel, std::string recipient) {
  TRY(require_owner(s.session));
  // send_test returns an optional failure text. When it is set, that text becomes the command's
  // failure; when it is empty, the command succeeds.
  if (auto failure = notify::send_test(s.database(), channel, recipient)) return fail(*failure);
  return {};
}

}  // namespace
}  // namespace commands

// Each name list follows the function's parameters after AppState, in order.
std::vector<Command> notify_commands() {
  using namespace commands;
  return {
      command("get_notify_config", &get_notify_config),
      command("save_notify_config", &save_notify_config, "config"),
      command("get_notify_templates", &get_notify_templates),
      command("save_notify_templates", &save_notify_templates, "templates"),
      command("notify_channels", &notify_channels),
      command("notify_ticket", &notify_ticket, "ticketId", "channel", "event"),
      command("list_messages", &list_messages, "ticketId", "limit"),
      command("send_test_notification", &send_test_notification, "channel", "recipient"),
  };
}

}  // namespace corvane
