#pragma once
// Shared fixtures: a temporary directory, a fresh keyed database, an in-process application
// state, and the headless driver as a child process for black-box command tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app.hpp"
#include "lib.hpp"

namespace corvane::test {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("corvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline const std::string kTestKey(64, 'a');

class FixedHost : public Host {
 public:
  explicit FixedHost(std::filesystem::path dir) : dir_(std::move(dir)) {}
  Result<std::filesystem::path> app_dir() override { return dir_; }

 private:
  std::filesystem::path dir_;
};

// An application state over a fresh database in its own directory; no background threads.
struct TestApp {
  TempDir dir;
  FixedHost host{dir.path()};
  AppState state;

  TestApp() {
    auto db = Db::open_with_key(dir.path() / "corvane.db", kTestKey);
    if (!db) throw std::runtime_error(db.error().text());
    state.db = *db;
    state.host = &host;
  }
  Db& db() { return *state.db; }

  // Runs one command the way the shell would; "Command … not found" for unknown names.
  Reply call(std::string_view name, const json& args = json::object()) {
    auto r = dispatch(state, name, args);
    if (!r) return Reply{false, not_found(name)};
    return *r;
  }
  json ok(std::string_view name, const json& args = json::object()) {
    auto r = call(name, args);
    EXPECT_TRUE(r.ok) << name << ": " << r.body;
    return r.ok ? json::parse(r.body) : json();
  }
  std::string err(std::string_view name, const json& args = json::object()) {
    auto r = call(name, args);
    EXPECT_FALSE(r.ok) << name << " unexpectedly succeeded: " << r.body;
    return r.ok ? "" : r.body;
  }
  // Plain SQL for rows a test needs but no command under test writes.
  void sql(const std::string& statements) {
    auto r = db().with([&](Conn& c) { return c.batch(statements); });
    ASSERT_TRUE(r) << r.error().text() << "\n" << statements;
  }
  // Signs in without the sign-in command, for tests of other commands.
  void sign_in_as(int64_t id, std::string role, json permissions = json::object()) {
    state.session.set(id, std::move(role), std::move(permissions));
  }
};

// corvane-driver as a child process with its own XDG_DATA_HOME.
class Driver {
 public:
  explicit Driver(const std::filesystem::path& data_home) { start(data_home); }
  ~Driver() { stop(); }

  // Sends one request, returns the reply line parsed.
  json send(std::string_view cmd, const json& args = json::object()) {
    return send_line(json{{"cmd", cmd}, {"args", args}}.dump());
  }
  // Sends one request line as given (without its line feed), returns the reply line parsed.
  json send_line(std::string line) {
    line += "\n";
    fwrite(line.data(), 1, line.size(), in_);
    fflush(in_);
    char* buf = nullptr;
    size_t cap = 0;
    ssize_t n = getline(&buf, &cap, out_);
    std::string reply = n > 0 ? std::string(buf, n) : std::string();
    free(buf);
    if (reply.empty()) return json{{"err", "driver closed its output"}};
    return json::parse(reply);
  }
  // Ends the process (like closing the window) and waits for it.
  void stop() {
    if (pid_ <= 0) return;
    fclose(in_);
    fclose(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  void restart(const std::filesystem::path& data_home) {
    stop();
    start(data_home);
  }
  std::string stderr_text() const {
    std::FILE* f = std::fopen(err_path_.c_str(), "r");
    if (!f) return "";
    std::string s;
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    std::fclose(f);
    return s;
  }

 private:
  void start(const std::filesystem::path& data_home) {
    err_path_ = data_home / ("driver-stderr-" + std::to_string(++starts_) + ".txt");
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      std::FILE* e = std::fopen(err_path_.c_str(), "w");
      if (e) dup2(fileno(e), 2);
      close(to_child[1]);
      close(from_child[0]);
      setenv("XDG_DATA_HOME", data_home.c_str(), 1);
      execl(CORVANE_DRIVER, CORVANE_DRIVER, (char*)nullptr);
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_ = fdopen(to_child[1], "w");
    out_ = fdopen(from_child[0], "r");
  }
  pid_t pid_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::filesystem::path err_path_;
  int starts_ = 0;
};

inline std::filesystem::path app_dir_under(const std::filesystem::path& data_home) {
  return data_home / kAppId;
}

}  // namespace corvane::test
