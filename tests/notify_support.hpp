#pragma once
// Real peers for the messaging tests, all on loopback: a test CA made with openssl, an SMTP
// server (aiosmtpd) in one of three TLS modes and an HTTPS stand-in of the SMS service. The
// shop fixture points the senders at them.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "notify.hpp"
#include "repair_shop.hpp"

namespace corvane::test {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::vector<json> json_lines(const std::filesystem::path& p) {
  std::vector<json> out;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(json::parse(line));
  return out;
}

// Base64 text to bytes; stops at the first character outside the alphabet (padding).
inline std::string base64_decode(const std::string& b64) {
  std::string out;
  int val = 0, bits = -8;
  for (char c : b64) {
    auto p = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/").find(c);
    if (p == std::string::npos) break;
    val = (val << 6) + static_cast<int>(p);
    bits += 6;
    if (bits >= 0) {
      out += static_cast<char>((val >> bits) & 0xFF);
      bits -= 8;
    }
  }
  return out;
}

// The decoded text body of a recorded message, with its line breaks as LF.
inline std::string body_of(const std::string& raw) {
  auto start = raw.find("\r\n\r\n");
  std::string b64;
  for (char c : raw.substr(start + 4))
    if (c != '\r' && c != '\n') b64 += c;
  std::string out = base64_decode(b64);
  std::string lf;
  for (size_t i = 0; i < out.size(); ++i)
    if (!(out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')) lf += out[i];
  return lf;
}

// One header's value as it stands in a recorded message.
inline std::string header(const std::string& raw, const std::string& name) {
  auto p = raw.find("\r\n" + name + ": ");
  if (raw.rfind(name + ": ", 0) == 0) p = 0;
  else if (p == std::string::npos) return "";
  else p += 2;
  p += name.size() + 2;
  return raw.substr(p, raw.find("\r\n", p) - p);
}

// A CA and a server certificate for "localhost" only (so 127.0.0.1 is another host), made
// once per test process.
struct TestCa {
  TempDir dir;
  std::filesystem::path ca, cert, key;

  static const TestCa& get() {
    static TestCa ca;
    return ca;
  }

 private:
  TestCa() {
    auto d = dir.path();
    ca = d / "ca.pem";
    cert = d / "server.pem";
    key = d / "server.key";
    std::ofstream(d / "ext.cnf") << "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
                                    "extendedKeyUsage=serverAuth\n";
    std::string q = "cd '" + d.string() + "' && ";
    std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes ";
    std::string cmd =
        q + "openssl req -x509" + ec + "-keyout ca.key -out ca.pem -days 2 -subj '/CN=Test CA' " +
        "2>/dev/null && openssl req" + ec + "-keyout server.key -out server.csr " +
        "-subj '/CN=localhost' 2>/dev/null && openssl x509 -req -in server.csr -CA ca.pem " +
        "-CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile ext.cnf 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl failed");
  }
};

// A Python peer as a child process; it prints its port first and is ended with the test.
class PeerProcess {
 public:
  explicit PeerProcess(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      std::vector<char*> argv;
      std::string py = "/usr/bin/python3";
      argv.push_back(py.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(py.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (line.empty()) throw std::runtime_error("peer did not start: " + args[0]);
    port_ = std::stoi(line);
  }
  ~PeerProcess() {
    kill(pid_, SIGTERM);
    int st;
    waitpid(pid_, &st, 0);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

inline std::string peer_script(const char* name) {
  return std::string(CORVANE_SOURCE_DIR) + "/tests/peers/" + name;
}

struct SmtpPeer {
  TempDir dir;
  std::filesystem::path record = dir.path() / "record.jsonl";
  PeerProcess proc;

  explicit SmtpPeer(const std::string& mode)
      : proc({peer_script("smtp_server.py"), mode, TestCa::get().cert.string(),
              TestCa::get().key.string(), record.string()}) {}
  int port() const { return proc.port(); }
  std::vector<json> events(const std::string& kind) const {
    std::vector<json> out;
    for (auto& e : json_lines(record))
      if (e["event"] == kind) out.push_back(e);
    return out;
  }
  std::vector<json> messages() const { return events("message"); }
  size_t connections() const { return events("connect").size(); }
};

struct SmsPeer {
  TempDir dir;
  std::filesystem::path record = dir.path() / "record.jsonl";
  std::filesystem::path replies_file = dir.path() / "replies.json";
  PeerProcess proc;

  SmsPeer()
      : proc((replies({{{"status", 201}, {"body", "{\"sid\":\"SM1\"}"}}}),
              std::vector<std::string>{peer_script("sms_server.py"), TestCa::get().cert.string(),
                                       TestCa::get().key.string(), record.string(),
                                       replies_file.string()})) {}
  // The n-th request gets the n-th reply; the last one repeats.
  int replies(const json& list) {
    std::ofstream(replies_file) << list.dump();
    return 0;
  }
  std::vector<json> requests() const { return json_lines(record); }
  std::string base() const { return "https://localhost:" + std::to_string(proc.port()); }
};

// The repair shop with both peers running and the senders pointed at them: e-mail over
// STARTTLS to the local server, SMS to the stand-in, both channels off until a test turns
// them on.
struct MessagingShop : RepairShop {
  SmtpPeer smtp{"starttls"};
  SmsPeer sms;

  MessagingShop() {
    notify::set_peers({sms.base(), TestCa::get().ca.string()});
    sql("INSERT INTO settings (key, value) VALUES ('shop.name', 'Fix-It Corner')");
  }

  // A NotifyConfig that reaches both peers; `extra` overrides members.
  json config(json extra = json::object()) const {
    json c = {{"email_enabled", false},
              {"email_from", "Fix-It Corner <shop@fixit.test>"},
              {"smtp_host", "localhost"},
              {"smtp_port", smtp.port()},
              {"smtp_user", "shop"},
              {"smtp_pass", "s3cret"},
              {"smtp_starttls", true},
              {"sms_enabled", false},
              {"twilio_sid", "AC123"},
              {"twilio_token", "tok-secret"},
              {"sms_from", "+15550100"}};
    c.update(extra);
    return c;
  }
  void configure(json extra = json::object()) {
    auto r = notify::save_config(db(), codec::decode<NotifyConfig>(config(extra)));
    ASSERT_TRUE(r) << r.error().text();
  }
  NotifyConfig cfg(json extra = json::object()) const {
    return codec::decode<NotifyConfig>(config(extra));
  }
  // Queues one row as the producers would, without their rendering.
  int64_t queue(const std::string& channel, const std::string& recipient,
                const std::string& body = "Hello") {
    sql("INSERT INTO messages (customer_id, channel, recipient, subject, body) VALUES (1, '" +
        channel + "', '" + recipient + "', 'Subject', '" + body + "')");
    return std::stoll(value("SELECT MAX(id) FROM messages"));
  }
  std::string row(int64_t id, const std::string& columns) {
    return value("SELECT " + columns + " FROM messages WHERE id = " + std::to_string(id));
  }
};

}  // namespace corvane::test
