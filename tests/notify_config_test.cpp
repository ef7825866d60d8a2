// Notification settings, templates and rendering, and the commands that keep them.
#include "notify.hpp"
#include "repair_shop.hpp"

using corvane::json;
using corvane::test::RepairShop;
namespace notify = corvane::notify;

namespace {

// A stored notify.config that is absent, empty, not JSON, not an object, or has any field of the
// wrong type or range reads as the defaults as a whole. Unknown extra keys are tolerated.
TEST(NotifyConfig, ABrokenStoredRecordReadsAsTheDefaults) {
  RepairShop shop;
  // A port given as text, above 65535 or negative, or a null sender address, throws away the whole
  // record. In those cases email_enabled falls back to false even though the record sets it to
  // true.
  struct Case {
    const char* stored;
    bool email_enabled;  // what the reader makes of it
  } cases[] = {
      {nullptr, false},
      {"{}", false},
      {"not json", false},
      {R"({"email_enabled":true,"extra":1})", true},
      {R"({"email_enabled":true,"smtp_port":"587"})", false},
      {R"({"email_enabled":true,"smtp_port":70000})", false},
      {R"({"email_enabled":true,"smtp_port":-1})", false},
      {R"({"email_enabled":true,"email_from":null})", false},
      {"[1,2]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    // Each case starts with no stored record. The text is then bound as a parameter, so it is
    // stored exactly as written.
    shop.sql("DELETE FROM settings WHERE key = 'notify.config'");
    if (c.stored) {
      ASSERT_TRUE(shop.db().with([&](corvane::Conn& conn) {
        return conn.exec("INSERT INTO settings (key, value) VALUES ('notify.config', ?1)",
                         std::string(c.stored));
      }));
    }
    auto cfg = notify::get_config(shop.db());
    EXPECT_EQ(cfg.email_enabled, c.email_enabled);
    // None of the records sets a port, so every case shows the default 0, including the accepted
    // one.
    EXPECT_EQ(cfg.smtp_port, 0);
    json view = shop.ok("get_notify_config");
    EXPECT_EQ(view["email_enabled"], c.email_enabled);
    // No password is stored in any case, so the page's flag stays false.
    EXPECT_EQ(view["smtp_pass_set"], false);
    EXPECT_EQ(shop.ok("notify_channels"),
              (json{{"email_enabled", c.email_enabled}, {"sms_enabled", false}}));
  }
}

TEST(NotifyConfig, SecretsNeverReachThePageAndAnEmptyOneKeepsTheStoredValue) {
  RepairShop shop;
  shop.ok("save_notify_config",
          {{"config", {{"smtp_host", "mail.test"}, {"smtp_pass", "pw1"}, {"twilio_token", "t1"}}}});
  // The view blanks both secrets and only reports whether each one is set.
  json view = shop.ok("get_notify_config");
  EXPECT_EQ(view["smtp_pass"], "");
  EXPECT_EQ(view["twilio_token"], "");
  EXPECT_EQ(view["smtp_pass_set"], true);
  EXPECT_EQ(view["twilio_token_set"], true);
  EXPECT_EQ(view["smtp_host"], "mail.test");
  std::vector<std::string> keys;
  // The raw reply body is read with an order-keeping parser to check the key order: email_enabled
  // comes first and twilio_token_set last.
  auto ordered = corvane::ojson::parse(shop.call("get_notify_config").body);
  for (auto& [k, _] : ordered.items()) keys.push_back(k);
  EXPECT_EQ(keys.front(), "email_enabled");
  EXPECT_EQ(keys.back(), "twilio_token_set");

  // The page posts the view back with the flags and blank secrets: nothing is lost.
  view["smtp_host"] = "mail2.test";
  // A blank secret in a save keeps the stored one, so posting the view back changes only the host.
  shop.ok("save_notify_config", {{"config", view}});
  auto cfg = notify::get_config(shop.db());
  EXPECT_EQ(cfg.smtp_host, "mail2.test");
  EXPECT_EQ(cfg.smtp_pass, "pw1");
  EXPECT_EQ(cfg.twilio_token, "t1");
  // A new secret replaces the old one.
  view["twilio_token"] = "t2";
  shop.ok("save_notify_config", {{"config", view}});
  EXPECT_EQ(notify::get_config(shop.db()).twilio_token, "t2");
  EXPECT_EQ(notify::get_config(shop.db()).smtp_pass, "pw1");
  // A port outside 16 bits is an argument error and stores nothing.
  EXPECT_EQ(shop.err("save_notify_config", {{"config", {{"smtp_port", 65536}}}}),
            "invalid args `config` for command `save_notify_config`: invalid value: integer "
            "`65536`, expected u16");
  // The refused save stored nothing, so the host from the earlier save remains.
  EXPECT_EQ(notify::get_config(shop.db()).smtp_host, "mail2.test");
}

TEST(NotifyConfig, AccessRules) {
  RepairShop shop;
  const std::string owner = "This action requires an Owner sign-in.";
  json cfg = {{"config", json::object()}};
  json templates = {{"templates", json::object()}};
  // A technician gets the Owner message from every config and test-send command, but may still
  // read which channels are on.
  shop.sign_in_as(2, "technician");
  EXPECT_EQ(shop.err("get_notify_config"), owner);
  EXPECT_EQ(shop.err("save_notify_config", cfg), owner);
  EXPECT_EQ(shop.err("save_notify_templates", templates), owner);
  EXPECT_EQ(shop.err("send_test_notification", {{"channel", "sms"}, {"recipient", "1"}}), owner);
  shop.ok("notify_channels");
  // With repairs switched off in the permissions, the ticket messaging commands are refused by
  // area.
  shop.sign_in_as(2, "technician", {{"repairs", false}});
  EXPECT_EQ(shop.err("notify_ticket", {{"ticketId", 1}, {"channel", "sms"}, {"event", "ready"}}),
            "You don't have access to repairs.");
  EXPECT_EQ(shop.err("list_messages", {{"ticketId", nullptr}, {"limit", nullptr}}),
            "You don't have access to repairs.");
  // With no session, notify_channels asks for a sign-in. get_notify_templates still answers with
  // its three default events.
  shop.state.session.clear();
  EXPECT_EQ(shop.err("notify_channels"), "Not signed in.");
  EXPECT_EQ(shop.ok("get_notify_templates").size(), 3u);
}

TEST(NotifyTemplates, AStoredMapReplacesWholeEventsOrIsIgnoredAsAWhole) {
  RepairShop shop;
  json ready = {{"sms", "R {customer}"}, {"email_subject", ""}, {"email_body", "B"}};
  // Each saved event replaces that event's whole template, and a new key such as custom is kept.
  // Events that aren't named keep their defaults.
  shop.ok("save_notify_templates", {{"templates", {{"ready", ready}, {"custom", ready}}}});
  json t = shop.ok("get_notify_templates");
  EXPECT_EQ(t["ready"], ready);
  EXPECT_EQ(t["custom"], ready);
  EXPECT_EQ(t["received"]["email_subject"], "We've received your {device} — {shop}");
  EXPECT_EQ(t["reminder"]["sms"],
            "Reminder from {shop}: you have an appointment coming up. See you soon, {customer}!");

  // The command refuses an incomplete template; a stored one is ignored as a whole.
  EXPECT_EQ(shop.err("save_notify_templates", {{"templates", {{"ready", {{"sms", "x"}}}}}}),
            "invalid args `templates` for command `save_notify_templates`: missing field "
            "`email_subject`");
  // The stored ready entry lacks email_body, so the whole stored map is ignored. Even the complete
  // received entry reads as the default.
  shop.sql(R"(UPDATE settings SET value = '{"ready":{"sms":"x","email_subject":"y"},)"
           R"("received":{"sms":"a","email_subject":"b","email_body":"c"}}' )"
           "WHERE key = 'notify.templates'");
  EXPECT_EQ(notify::get_templates(shop.db()).events.at("received").sms,
            notify::default_templates().events.at("received").sms);
  EXPECT_EQ(notify::get_templates(shop.db()).events.at("ready").sms,
            notify::default_templates().events.at("ready").sms);
}

TEST(NotifyTemplates, RenderFillsEveryPlaceholderOnceAndKeepsTheRest) {
  // Values are inserted once and not scanned again, so the {shop} inside the customer's value
  // stays as literal text.
  notify::Vars vars{{"customer", "Ann {shop}"}, {"shop", "Fix"}, {"ticket", "1001"}};
  // Unknown names and unmatched braces are kept as written. In "{shop {shop}}" only the inner,
  // well-formed {shop} is replaced.
  struct Case {
    const char* text;
    const char* out;
  } cases[] = {
      {"{customer} and {customer}", "Ann {shop} and Ann {shop}"},
      {"#{ticket} at {shop}", "#1001 at Fix"},
      {"{unknown} {shop {shop}}", "{unknown} {shop Fix}"},
      {"{", "{"},
      {"{}{{shop}", "{}{Fix"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(notify::render(c.text, vars), c.out) << c.text;
}

TEST(NotifyTemplates, ShopNameFallsBackOnlyWhenAbsent) {
  RepairShop shop;
  // The fallback applies only while no shop.name row exists; it is "our shop" unless another is
  // passed. A stored empty name is returned as it is.
  EXPECT_EQ(notify::shop_name(shop.db()), "our shop");
  EXPECT_EQ(notify::shop_name(shop.db(), "your shop"), "your shop");
  shop.sql("INSERT INTO settings (key, value) VALUES ('shop.name', '')");
  EXPECT_EQ(notify::shop_name(shop.db()), "");
}

}  // namespace
