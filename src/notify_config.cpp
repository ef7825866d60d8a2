// Notification settings, message templates and placeholder rendering.
#include "notify.hpp"

#include "settings.hpp"

namespace corvane {
namespace {

// Kept in the record's order: the order of the stored object and of the page's reply.
ojson config_json(const NotifyConfig& c) {
  // Writes both secrets as they are; the reply to the page hides them only because view_of cleared
  // them in its copy before to_json calls this.
  return ojson{{"email_enabled", c.email_enabled},
               {"email_from", c.email_from},
               {"smtp_host", c.smtp_host},
               {"smtp_port", c.smtp_port},
               {"smtp_user", c.smtp_user},
               {"smtp_pass", c.smtp_pass},
               {"smtp_starttls", c.smtp_starttls},
               {"sms_enabled", c.sms_enabled},
               {"twilio_sid", c.twilio_sid},
               {"twilio_token", c.twilio_token},
               {"sms_from", c.sms_from},
               {"auto_notify_ready", c.auto_notify_ready},
               {"auto_notify_received", c.auto_notify_received},
               {"auto_notify_appointment", c.auto_notify_appointment}};
}

}  // namespace

// Decodes on top of the record passed in, and get_config passes a default one, so a stored object
// lacking a member leaves that member at its default.
void decode_into(const json& j, NotifyConfig& c) {
  codec::Fields f(j, "struct NotifyConfig");
  f.opt("email_enabled", c.email_enabled);
  f.opt("email_from", c.email_from);
  f.opt("smtp_host", c.smtp_host);
  // Read into 64 bits first so an out-of-range port is refused rather than wrapped: 70000 would
  // become 4464 as a uint16_t. The DecodeError makes get_config fall back to the all-off record.
  uint64_t port = c.smtp_port;
  f.opt("smtp_port", port);
  if (port > 65535)
    throw DecodeError{"invalid value: integer `" + std::to_string(port) + "`, expected u16"};
  c.smtp_port = static_cast<uint16_t>(port);
  f.opt("smtp_user", c.smtp_user);
  f.opt("smtp_pass", c.smtp_pass);
  f.opt("smtp_starttls", c.smtp_starttls);
  f.opt("sms_enabled", c.sms_enabled);
  f.opt("twilio_sid", c.twilio_sid);
  f.opt("twilio_token", c.twilio_token);
  f.opt("sms_from", c.sms_from);
  f.opt("auto_notify_ready", c.auto_notify_ready);
  f.opt("auto_notify_received", c.auto_notify_received);
  f.opt("auto_notify_appointment", c.auto_notify_appointment);
}

void to_json(ojson& j, const NotifyConfigView& v) {
  j = config_json(v.config);
  j["smtp_pass_set"] = v.smtp_pass_set;
  j["twilio_token_set"] = v.twilio_token_set;
}

void to_json(ojson& j, const NotifyChannels& c) {
  j = ojson{{"email_enabled", c.email_enabled}, {"sms_enabled", c.sms_enabled}};
}

// All three texts are required; a missing one throws, and get_templates then drops the whole
// stored map.
void decode_into(const json& j, EventTemplate& t) {
  codec::Fields f(j, "struct EventTemplate");
  f.req("sms", t.sms);
  f.req("email_subject", t.email_subject);
  f.req("email_body", t.email_body);
}

// Keys are taken as they come, so the owner's own event names sit beside the built-in ones;
// anything but a JSON object is refused.
void decode_into(const json& j, TemplateMap& m) {
  if (!j.is_object()) codec::mismatch(j, "a map");
  for (const auto& [key, value] : j.items()) m.events[key] = codec::decode<EventTemplate>(value);
}

// The std::map yields its keys sorted, so the stored object lists events alphabetically.
void to_json(ojson& j, const TemplateMap& m) {
  j = ojson::object();
  for (const auto& [key, t] : m.events)
    j[key] = ojson{{"sms", t.sms}, {"email_subject", t.email_subject}, {"email_body", t.email_body}};
}

namespace notify {

std::optional<std::string> kv_get(Conn& c, std::string_view key) {
  return settings::get_str(c, key);
}

// Three ways lead to the default record: no stored text, text that isn't JSON (parsing with
// exceptions off gives a discarded value), or JSON that fails decoding.
NotifyConfig get_config(Conn& c) {
  auto text = kv_get(c, kConfigKey);
  if (!text) return {};
  json j = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return {};
  try {
    return codec::decode<NotifyConfig>(j);
  } catch (const DecodeError&) {
  } catch (const nlohmann::json::exception&) {
  }
  return {};
}

NotifyConfig get_config(Db& db) {
  return db.with([](Conn& c) { return get_config(c); });
}

// The stored secrets are read and the merged record written within one db.with, through the Conn
// overload of get_config. Example: an empty smtp_pass and a twilio_token of "abc" keep the stored
// password and replace the token.
Status save_config(Db& db, const NotifyConfig& in) {
  return db.with([&](Conn& c) -> Status {
    NotifyConfig out = in;
    // The page never sees the stored secrets, so an empty field means "unchanged".
    if (out.smtp_pass.empty() || out.twilio_token.empty()) {
      NotifyConfig stored = get_config(c);
      if (out.smtp_pass.empty()) out.smtp_pass = std::move(stored.smtp_pass);
      if (out.twilio_token.empty()) out.twilio_token = std::move(stored.twilio_token);
    }
    std::string text;
    try {
      text = config_json(out).dump();
    } catch (const nlohmann::json::exception& e) {
      return fail(AppError::json(e.what()));
    }
    return settings::set_str(c, kConfigKey, text);
  });
}

NotifyConfigView view_of(const NotifyConfig& c) {
  NotifyConfigView v{c, !c.smtp_pass.empty(), !c.twilio_token.empty()};
  v.config.smtp_pass.clear();
  v.config.twilio_token.clear();
  return v;
}

// These texts use customer, device, ticket and shop; the reminder uses only customer and shop, the
// two its queue path fills.
TemplateMap default_templates() {
  TemplateMap m;
  m.events["received"] = {
      "Hi {customer}, we've booked in your {device} as repair #{ticket} at {shop}. We'll keep "
      "you posted.",
      "We've received your {device} — {shop}",
      "Hi {customer},\n\nWe've booked in your {device} as repair #{ticket}. We'll update you as "
      "it progresses.\n\nThanks,\n{shop}"};
  m.events["ready"] = {
      "Hi {customer}, good news — your {device} (repair #{ticket}) is ready for pickup at "
      "{shop}. Thanks!",
      "Your {device} is ready for pickup — {shop}",
      "Hi {customer},\n\nGood news — your {device} (repair #{ticket}) is ready for pickup at "
      "{shop}.\n\nThanks for choosing us!\n{shop}"};
  m.events["reminder"] = {
      "Reminder from {shop}: you have an appointment coming up. See you soon, {customer}!",
      "Appointment reminder — {shop}",
      "Hi {customer},\n\nThis is a friendly reminder of your upcoming appointment at "
      "{shop}.\n\nSee you soon!\n{shop}"};
  return m;
}

// A stored key replaces that event's three texts; a built-in event missing from the stored map
// keeps its built-in texts.
TemplateMap get_templates(Db& db) {
  TemplateMap m = default_templates();
  auto text = db.with([](Conn& c) { return kv_get(c, kTemplatesKey); });
  if (!text) return m;
  json j = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return m;
  // One broken entry discards the whole stored map, so an event never mixes stored and
  // built-in texts.
  TemplateMap stored;
  try {
    stored = codec::decode<TemplateMap>(j);
  } catch (const DecodeError&) {
    return m;
  } catch (const nlohmann::json::exception&) {
    return m;
  }
  for (auto& [key, t] : stored.events) m.events[key] = std::move(t);
  return m;
}

// Serialised before the database is touched, so a dump failure returns without writing anything.
Status save_templates(Db& db, const TemplateMap& m) {
  std::string text;
  try {
    ojson j = m;
    text = j.dump();
  } catch (const nlohmann::json::exception& e) {
    return fail(AppError::json(e.what()));
  }
  return db.with([&](Conn& c) { return settings::set_str(c, kTemplatesKey, text); });
}

// Example with customer = Ann: in "Hi {customer}{x}" the brace at index 3 gives end = 3 + 1 + 8 =
// 12, and text[12] is '}', so "Ann" is appended and the scan resumes at 13. "{x}" matches no name,
// so it is copied as plain text. The first matching name in vars wins.
std::string render(std::string_view text, const Vars& vars) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      bool replaced = false;
      for (const auto& [name, value] : vars) {
        std::size_t end = i + 1 + name.size();
        // Checking end < size keeps text[end] in range, so a name that would run past the end of
        // the text never matches.
        if (end < text.size() && text[end] == '}' && text.substr(i + 1, name.size()) == name) {
          out += value;
          i = end + 1;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out += text[i++];
  }
  return out;
}

// Only an absent or unreadable value gives the fallback; a stored empty name is returned empty.
std::string shop_name(Db& db, std::string_view fallback) {
  auto name = db.with([](Conn& c) { return kv_get(c, "shop.name"); });
  return name ? *name : std::string(fallback);
}

}  // namespace notify
}  // namespace corvane
