// The e-mail and SMS senders against real loopback peers over verified TLS.
#include "notify_support.hpp"

using corvane::json;
using corvane::NotifyConfig;
using corvane::test::MessagingShop;
using corvane::test::body_of;
using corvane::test::header;
using corvane::test::SmtpPeer;
namespace notify = corvane::notify;

namespace {

TEST(SendEmail, ImplicitTlsAndStartTlsDeliverWithLoginAndEncodedHeaders) {
  MessagingShop shop;
  SmtpPeer tls("tls");
  struct Case {
    SmtpPeer* peer;
    bool starttls;
  } cases[] = {{&tls, false}, {&shop.smtp, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.starttls ? "starttls" : "implicit tls");
    NotifyConfig cfg = shop.cfg({{"email_enabled", true},
                                 {"smtp_port", c.peer->port()},
                                 {"smtp_starttls", c.starttls}});
    std::string body = "Hi Zoë,\n\nYour phone — ready.\n.\nThanks";
    auto r = notify::send_email(cfg, "Zoë Müller <zoe@example.test>", "Ready — Zoë", body);
    ASSERT_FALSE(r) << *r;
    auto msgs = c.peer->messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0]["mail_from"], "shop@fixit.test");
    EXPECT_EQ(msgs[0]["rcpt_tos"], json::array({"zoe@example.test"}));
    EXPECT_EQ(msgs[0]["login"], "shop");
    std::string raw = msgs[0]["data"];
    EXPECT_EQ(header(raw, "From"), "\"Fix-It Corner\" <shop@fixit.test>");
    EXPECT_EQ(header(raw, "To"), "=?UTF-8?B?Wm/DqyBNw7xsbGVy?= <zoe@example.test>");
    EXPECT_EQ(header(raw, "Subject"), "=?UTF-8?B?UmVhZHkg4oCUIFpvw6s=?=");
    EXPECT_EQ(header(raw, "Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(body_of(raw), body);
  }
}

TEST(SendEmail, RefusalsAndTransportFailures) {
  MessagingShop shop;
  SmtpPeer plain("plain");
  struct Case {
    const char* name;
    json cfg;
    std::string to, subject;
    std::string error;  // empty: any text that is not the password
    SmtpPeer* peer;     // receives no message (and, where set, no connection)
    bool connects;
  } cases[] = {
      {"switched off", {{"email_enabled", false}}, "a@b.test", "s", "email not configured",
       &shop.smtp, false},
      {"no host", {{"smtp_host", ""}}, "a@b.test", "s", "email not configured", &shop.smtp,
       false},
      {"bare name as From", {{"email_from", "Fix-It Corner"}}, "nobody", "s",
       "bad From address", &shop.smtp, false},
      {"line break in From", {{"email_from", "shop@fixit.test\r\nBcc: x@evil.test"}}, "a@b.test",
       "s", "bad From address", &shop.smtp, false},
      {"recipient no address", {}, "Jane", "s", "bad recipient address", &shop.smtp, false},
      {"line break in recipient", {}, "a@b.test\nBcc: x@evil.test", "s",
       "bad recipient address", &shop.smtp, false},
      {"line break in subject", {}, "a@b.test", "Hi\r\nBcc: x@evil.test",
       "subject contains a line break", &shop.smtp, false},
      {"server without STARTTLS", {{"smtp_port", plain.port()}}, "a@b.test", "s", "", &plain,
       true},
      {"certificate for another host", {{"smtp_host", "127.0.0.1"}}, "a@b.test", "s", "",
       &shop.smtp, true},
      {"wrong password", {{"smtp_pass", "wrong-pw"}}, "a@b.test", "s", "", &shop.smtp, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = c.peer->connections();
    json cfg = {{"email_enabled", true}};
    if (c.cfg.is_object()) cfg.update(c.cfg);
    auto r = notify::send_email(shop.cfg(cfg), c.to, c.subject, "body");
    ASSERT_TRUE(r);
    if (!c.error.empty()) {
      EXPECT_EQ(*r, c.error);
    }
    EXPECT_EQ(r->find("s3cret"), std::string::npos) << *r;
    EXPECT_EQ(r->find("wrong-pw"), std::string::npos) << *r;
    EXPECT_TRUE(c.peer->messages().empty());
    EXPECT_EQ(c.peer->connections() > before, c.connects);
  }
}

TEST(SendEmail, MailboxParsing) {
  struct Case {
    const char* text;
    const char* name;     // nullptr: does not parse
    const char* address;
  } cases[] = {
      {"jane@example.test", "", "jane@example.test"},
      {"  jane@example.test ", "", "jane@example.test"},
      {"Jane Smith <jane@example.test>", "Jane Smith", "jane@example.test"},
      {"\"Smith, Jane\" <jane@example.test>", "Smith, Jane", "jane@example.test"},
      {"<jane@example.test>", "", "jane@example.test"},
      {"Jane", nullptr, nullptr},
      {"jane@", nullptr, nullptr},
      {"@example.test", nullptr, nullptr},
      {"jane@exa mple.test", nullptr, nullptr},
      {"jane@example.test\r\n", nullptr, nullptr},
      {"Jane <jane@example.test", nullptr, nullptr},
      {"Jane <jane@example.test>\nBcc: x@y.test", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = notify::parse_mailbox(c.text);
    ASSERT_EQ(m.has_value(), c.name != nullptr);
    if (!m) continue;
    EXPECT_EQ(m->name, c.name);
    EXPECT_EQ(m->address, c.address);
  }
}

TEST(SendEmail, LongSubjectsFoldIntoEncodedWordsOfAtMost75Characters) {
  std::string subject;
  for (int i = 0; i < 40; ++i) subject += "é—";
  auto m = notify::build_message({"", "a@b.test"}, {"", "c@d.test"}, subject, "x");
  ASSERT_TRUE(m);
  std::string value = header(*m, "Subject");
  auto start = m->find("Subject: ");
  auto end = m->find("\r\nMessage-ID");
  std::string folded = m->substr(start + 9, end - start - 9);
  size_t words = 0;
  for (size_t p = 0; p < folded.size();) {
    size_t q = folded.find("\r\n ", p);
    std::string word = folded.substr(p, q == std::string::npos ? std::string::npos : q - p);
    EXPECT_LE(word.size(), 75u);
    EXPECT_EQ(word.rfind("=?UTF-8?B?", 0), 0u);
    ++words;
    if (q == std::string::npos) break;
    p = q + 3;
  }
  EXPECT_GT(words, 2u);
  EXPECT_EQ(value.rfind("=?UTF-8?B?", 0), 0u);
}

TEST(SendSms, TheExactRequestAndTheReplies) {
  MessagingShop shop;
  NotifyConfig cfg = shop.cfg({{"sms_enabled", true}, {"twilio_sid", "AC 1/x"}});
  ASSERT_FALSE(notify::send_sms(cfg, "+1 555 0101", "Hi & bye = ok"));
  auto reqs = shop.sms.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0]["method"], "POST");
  EXPECT_EQ(reqs[0]["path"], "/2010-04-01/Accounts/AC%201%2Fx/Messages.json");
  // base64("AC 1/x:tok-secret")
  EXPECT_EQ(reqs[0]["headers"]["Authorization"], "Basic QUMgMS94OnRvay1zZWNyZXQ=");
  EXPECT_EQ(reqs[0]["headers"]["Content-Type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(reqs[0]["body"], "To=%2B1%20555%200101&From=%2B15550100&Body=Hi%20%26%20bye%20%3D%20ok");

  struct Case {
    const char* name;
    json reply;
    std::string error;  // empty: the client's own text, whatever it is
  } cases[] = {
      {"rejected", {{"status", 400}, {"body", "{\"message\":\"bad To\"}"}},
       "Twilio 400: {\"message\":\"bad To\"}"},
      {"redirect", {{"status", 302}, {"location", "/elsewhere"}, {"body", ""}}, "Twilio 302: "},
      {"hang-up", {{"close", true}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shop.sms.replies(json::array({c.reply}));
    size_t before = shop.sms.requests().size();
    auto r = notify::send_sms(cfg, "+15550101", "x");
    ASSERT_TRUE(r);
    if (!c.error.empty()) {
      EXPECT_EQ(*r, c.error);
    }
    EXPECT_EQ(r->find("tok-secret"), std::string::npos);
    EXPECT_EQ(shop.sms.requests().size(), before + 1) << "a redirect is never followed";
  }
  EXPECT_EQ(*notify::send_sms(shop.cfg({{"sms_enabled", false}}), "1", "x"), "sms not configured");
  EXPECT_EQ(*notify::send_sms(shop.cfg({{"sms_enabled", true}, {"twilio_sid", ""}}), "1", "x"),
            "sms not configured");
}

TEST(SendSms, AnUntrustedCertificateFails) {
  MessagingShop shop;
  notify::set_peers({shop.sms.base(), ""});  // the system store does not know the test CA
  auto r = notify::send_sms(shop.cfg({{"sms_enabled", true}}), "+15550101", "x");
  ASSERT_TRUE(r);
  EXPECT_TRUE(shop.sms.requests().empty());
}

}  // namespace
