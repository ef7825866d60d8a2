// Ticket commands on a shop with 20,000 customers and 100,000 tickets.
//
// Each command is measured through the in-process dispatcher (argument decoding, access check,
// module function, reply encoding) beside the same statements run straight on the connection.
// The commands that need no session are also measured through corvane-driver, a separate
// process that answers one JSON line per request, for the cost of a round trip.
//
//   tickets_bench [--analyze] [--plans] [--driver=PATH] [benchmark flags]
//
// --analyze gathers planner statistics first, as the weekly maintenance pass does; --plans
// prints the engine's query plan of each statement.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "lib.hpp"
#include "maintenance.hpp"
#include "shop_fixture.hpp"
#include "test_support.hpp"
#include "tickets.hpp"
#include "tickets_sql.hpp"

extern char** environ;

namespace {

using namespace corvane;
namespace fs = std::filesystem;

using shop_fixture::generate;
using shop_fixture::kCustomers;
using shop_fixture::kTickets;

using bench::check;

// ---- the two ways of running a statement ---------------------------------------------------

struct Bench {
  // Set in main to the AppState living on its stack, before any benchmark runs; every helper below
  // reads it.
  AppState* app = nullptr;
};
Bench g;

void run_command(benchmark::State& st, const char* name, const json& args) {
  // Times the command through the in-process dispatcher, so decoding, access check and reply
  // encoding are included.
  bench::run_command(st, *g.app, name, args);
}

using bench::raw_rows;

void raw_list(benchmark::State& st, std::optional<std::string> filter,
              std::optional<std::string> search) {
  // The same statement text and parameters that list_tickets uses, run straight on the connection
  // with the same row mapping.
  auto q = tickets::sql::list_query(filter, search);
  bench::run_raw_list(st, g.app->database(), q.text, q.params, tickets::row_to_list_item);
}

// A spread of live and deleted ticket ids, the same for both ways.
int64_t ticket_id_at(int64_t i) { return 1 + (i * 7919) % kTickets; }

void cmd_get(benchmark::State& st) {
  // The argument is rebuilt for each iteration from its index, walking the same spread of ids that
  // raw_get uses.
  bench::run_command_with(st, *g.app, "get_ticket",
                          [](int64_t i) { return json{{"id", ticket_id_at(i)}}; });
}

void raw_get(benchmark::State& st) {
  int64_t i = 0;
  // The lambdas touch several columns, so each row is actually read rather than only stepped over.
  auto detail = [](const Row& r) { return r.i64(0) + r.text(18).size(); };
  auto event = [](const Row& r) { return r.text(0).size() + r.text(5).size(); };
  for (auto _ : st) {
    // With 100,000 tickets, i = 0 gives id 1, i = 1 gives 7,920 and i = 2 gives 15,839; because
    // 7919 is prime and does not divide 100,000, the first 100,000 indices visit every id once.
    std::vector<std::string> id{std::to_string(ticket_id_at(i++))};
    auto n = g.app->database().with([&](Conn& c) -> Result<size_t> {
      TRY_ASSIGN(size_t found, raw_rows(c, tickets::sql::kDetail, id, detail));
      // A deleted or missing id finds no detail row, and then the events query is skipped.
      if (!found) return found;
      return raw_rows(c, tickets::sql::kEvents, id, event);
    });
    // Returning after SkipWithError ends the loop; the benchmark is reported as an error.
    if (!n) return st.SkipWithError(n.error().text().c_str());
  }
}

void raw_counts(benchmark::State& st) {
  auto count = [](const Row& r) { return r.i64(0); };
  for (auto _ : st) {
    auto n = g.app->database().with([&](Conn& c) -> Result<size_t> {
      // Both counts run under one hold of the Db lock, as one dashboard request would need them.
      TRY(raw_rows(c, tickets::sql::kOpenCount, {}, count));
      return raw_rows(c, tickets::sql::kReadyCount, {}, count);
    });
    if (!n) return st.SkipWithError(n.error().text().c_str());
  }
}

// The JSON input of create_ticket/command, holding the same values that raw_create binds by hand.
const json kNewTicket = {
    {"customer_id", 4242},  {"asset_id", nullptr},       {"reported_fault", "Cracked screen"},
    {"priority", "normal"}, {"assigned_employee_id", 2}, {"promised_at", "2030-01-01"},
    {"created_by", 1}};

void raw_create(benchmark::State& st) {
  for (auto _ : st) {
    auto r = g.app->database().with([&](Conn& c) -> Status {
      // Numbering, status lookup and both inserts sit in one transaction, and nothing is kept
      // unless commit is reached.
      TRY_ASSIGN(Tx tx, Tx::begin(c));
      TRY_ASSIGN(int64_t number, db::next_number(c, "ticket_number", "tickets"));
      TRY_ASSIGN(std::string status,
                 c.query_one(tickets::sql::kInitialStatus, [](const Row& r) { return r.text(0); }));
      TRY(c.exec(tickets::sql::kInsertTicket, number, int64_t{4242}, nullptr, status, "normal",
                 "Cracked screen", "2030-01-01", int64_t{2}, int64_t{1}));
      // last_insert_id is read right after the ticket insert, so the created event is tied to the
      // new ticket.
      TRY(c.exec(tickets::sql::kInsertCreatedEvent, c.last_insert_id(), int64_t{1}, status));
      return tx.commit();
    });
    if (!r) return st.SkipWithError(r.error().text().c_str());
  }
}

// ---- corvane-driver -----------------------------------------------------------------------

class DriverProcess {
 public:
  // in carries requests to the child's stdin and out carries replies from its stdout; the parent
  // keeps the write end of in and the read end of out.
  DriverProcess(const fs::path& exe, const fs::path& data_home) {
    int in[2], out[2];
    // On pipe failure the object stays with pid_ at -1 and null streams, so running() reports
    // false.
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // The child closes the parent's ends, so the only writer on its stdin is the parent and
    // closing to_ gives the child end of input.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // XDG_DATA_HOME is replaced by the benchmark's temporary directory and every other variable is
    // passed on, so the driver resolves the same application directory.
    std::vector<std::string> env{"XDG_DATA_HOME=" + data_home.string()};
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = exe.string();
    char* argv[] = {path.data(), nullptr};
    // A failed spawn leaves pid_ at -1.
    if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    // The parent drops the child's ends so that getline sees end of file if the driver exits.
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~DriverProcess() {
    if (to_) fclose(to_);
    if (from_) fclose(from_);
    // Closing to_ first ends the driver's input, so it can finish before waitpid reaps it; waiting
    // first could block for ever.
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool running() const { return pid_ > 0; }
  // One request line out, one reply line back.
  std::string send(const std::string& line) {
    fputs(line.c_str(), to_);
    fputc('\n', to_);
    fflush(to_);
    char* buf = nullptr;
    size_t cap = 0;
    // getline allocates buf itself; the reply keeps its trailing newline, and end of file or an
    // error gives an empty string.
    ssize_t n = getline(&buf, &cap, from_);
    std::string reply = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    free(buf);
    return reply;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
};

DriverProcess* g_driver = nullptr;

void driver_round_trip(benchmark::State& st, const char* cmd, const json& args) {
  std::string line = json{{"cmd", cmd}, {"args", args}}.dump();
  for (auto _ : st) {
    std::string reply = g_driver->send(line);
    // Only a reply beginning with {"ok": counts as success; anything else, including an empty
    // reply, stops the benchmark with that text as the message.
    if (reply.rfind("{\"ok\":", 0) != 0) return st.SkipWithError(reply.c_str());
  }
}

// The engine's plan of each statement, for reading beside the figures.
void print_plans(Db& db) {
  std::vector<std::pair<std::string, tickets::sql::ListQuery>> qs;
  qs.push_back({"list all", tickets::sql::list_query(std::nullopt, std::nullopt)});
  qs.push_back({"list active", tickets::sql::list_query("active", std::nullopt)});
  qs.push_back({"list ready", tickets::sql::list_query("ready", std::nullopt)});
  qs.push_back({"list search", tickets::sql::list_query(std::nullopt, "smith")});
  qs.push_back({"list active+search", tickets::sql::list_query("active", "smith")});
  // The detail and events plans use ticket id 1 as a sample parameter.
  qs.push_back({"detail", {std::string(tickets::sql::kDetail), {"1"}}});
  qs.push_back({"events", {std::string(tickets::sql::kEvents), {"1"}}});
  qs.push_back({"open count", {std::string(tickets::sql::kOpenCount), {}}});
  qs.push_back({"ready count", {std::string(tickets::sql::kReadyCount), {}}});
  db.with([&](Conn& c) {
    for (const auto& [name, q] : qs) bench::print_plan(c, name, q.text, q.params);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // By default the driver is looked for two levels above this executable's own file; --driver=
  // overrides it.
  fs::path driver =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "corvane-driver";
  auto [analyze, plans] = bench::init(argc, argv, [&](std::string_view a) {
    if (a.rfind("--driver=", 0) != 0) return false;
    // substr(9) drops the nine characters of "--driver=", leaving the path.
    driver = std::string(a.substr(9));
    return true;
  });

  char tmpl[] = "/tmp/corvane-bench-XXXXXX";
  // mkdtemp rewrites the XXXXXX in tmpl in place with a fresh unique name.
  if (!mkdtemp(tmpl)) return 1;
  fs::path data_home = tmpl;
  // data_home joined with kAppId is what resolve_app_dir gives when XDG_DATA_HOME is the absolute
  // data_home, so the driver, spawned with that value, finds this directory.
  fs::path app_dir = data_home / kAppId;
  fs::create_directories(app_dir);
  // Opened with the machine's own key, so the driver can open the same file.
  auto db = Db::open(app_dir / "corvane.db");
  if (!db) {
    std::cerr << db.error().text() << "\n";
    return 1;
  }
  // t0 starts before generation, so the reported fixture time includes the optional analyze pass.
  auto t0 = std::chrono::steady_clock::now();
  check(generate(**db), "fixture");
  if (analyze) bench::analyze(**db);
  // Keep the driver's start-up maintenance pass from running against the benchmark.
  check(maintenance::set_last_run(**db, maintenance::Clock::now()), "maintenance mark");
  bench::print_fixture_time(
      std::to_string(kCustomers) + " customers, " + std::to_string(kTickets) + " tickets", t0,
      analyze);

  if (plans) print_plans(**db);

  // The session is user 1 with the role "owner", so the access check in every command passes.
  test::FixedHost host(app_dir);
  AppState state;
  state.db = *db;
  state.host = &host;
  state.session.set(1, "owner", json::object());
  // state lives until main returns, and all benchmarks run before that, so the pointer stays
  // valid.
  g.app = &state;

  struct ListCase {
    const char* name;
    std::optional<std::string> filter, search;
  } lists[] = {
      {"all", std::nullopt, std::nullopt},       {"active", "active", std::nullopt},
      {"status_ready", "ready", std::nullopt},   {"search_common_name", std::nullopt, "smith"},
      {"search_number", std::nullopt, "4321"},   {"search_no_match", std::nullopt, "zanzibar"},
      {"active_search_name", "active", "smith"},
  };
  auto us = benchmark::kMicrosecond;
  for (const auto& l : lists) {
    // A missing filter or search is sent as JSON null.
    json args = {{"filter", l.filter ? json(*l.filter) : json(nullptr)},
                 {"search", l.search ? json(*l.search) : json(nullptr)}};
    // The lambdas copy args and l because they are called after this loop has ended.
    benchmark::RegisterBenchmark(
        (std::string("list_tickets/") + l.name + "/command").c_str(),
        [args](benchmark::State& st) { run_command(st, "list_tickets", args); })
        ->Unit(us);
    benchmark::RegisterBenchmark((std::string("list_tickets/") + l.name + "/raw").c_str(),
                                 [l](benchmark::State& st) { raw_list(st, l.filter, l.search); })
        ->Unit(us);
  }
  benchmark::RegisterBenchmark("get_ticket/command", cmd_get)->Unit(us);
  benchmark::RegisterBenchmark("get_ticket/raw", raw_get)->Unit(us);
  benchmark::RegisterBenchmark("dashboard_counts/command", [](benchmark::State& st) {
    run_command(st, "dashboard_counts", json::object());
  })->Unit(us);
  benchmark::RegisterBenchmark("dashboard_counts/raw", raw_counts)->Unit(us);

  // Held in an optional so that reset() can close the pipes and reap the driver before data_home
  // is removed.
  std::optional<DriverProcess> proc(std::in_place, driver, data_home);
  // A startup_timings probe checks that the driver answers before any round trip is registered.
  if (proc->running() && proc->send(R"({"cmd":"startup_timings"})").rfind("{\"ok\":", 0) == 0) {
    g_driver = &*proc;
    struct Trip {
      const char* name;
      const char* cmd;
      json args;
      bool needs_session;
    } trips[] = {
        {"driver/startup_timings", "startup_timings", json::object(), false},
        {"driver/dashboard_counts", "dashboard_counts", json::object(), false},
        {"driver/list_tickets/all", "list_tickets", json::object(), true},
        {"driver/get_ticket", "get_ticket", json{{"id", 4242}}, true},
    };
    // The owner of the fixture has no password; a build without staff sign-in measures only
    // the commands that need no session.
    bool signed_in =
        proc->send(R"({"cmd":"sign_in_employee","args":{"id":1}})").rfind("{\"ok\":", 0) == 0;
    for (const auto& t : trips) {
      // A trip that needs a session is not registered when sign-in failed.
      if (t.needs_session && !signed_in) continue;
      benchmark::RegisterBenchmark(t.name, [t](benchmark::State& st) {
        driver_round_trip(st, t.cmd, t.args);
      })->Unit(us);
    }
  } else {
    std::cerr << "corvane-driver not available at " << driver << "; skipping round trips\n";
  }

  // Last: each run adds tickets, and the driver reads the file through the WAL they leave.
  benchmark::RegisterBenchmark("create_ticket/command", [](benchmark::State& st) {
    // This runs after every read benchmark, so the tickets it adds do not change the fixture those
    // benchmarks measure.
    run_command(st, "create_ticket", json{{"input", kNewTicket}});
  })->Unit(us);
  benchmark::RegisterBenchmark("create_ticket/raw", raw_create)->Unit(us);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // g_driver is cleared before proc.reset() so nothing points at the ended driver, and the
  // directory is removed last, once the driver no longer has the file open.
  g_driver = nullptr;
  proc.reset();
  std::error_code ec;
  fs::remove_all(data_home, ec);
  return 0;
}
