#pragma once
// What the command benchmarks share: fixture helpers, a command run through the dispatcher, and
// the same statement run straight on the connection.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "db.hpp"
#include "lib.hpp"
#include "shop_fixture.hpp"

namespace corvane::bench {

// Ends the program when a fixture step fails: figures taken on half a fixture mean nothing.
inline void check(const Status& s, const char* what) {
  if (!s) {
    std::cerr << what << ": " << s.error().text() << "\n";
    std::exit(1);
  }
}

using shop_fixture::kStaffSql;

// The flags every command benchmark takes before Google Benchmark's own.
struct Flags {
  bool analyze = false;  // gather planner statistics on the fixture first
  bool plans = false;    // print the engine's query plan of each read
};

// Takes --analyze and --plans out of the command line, offers every other argument to `extra`
// (which returns true when it took it), and hands what is left to Google Benchmark.
template <class Extra>
Flags init(int argc, char** argv, Extra extra) {
  Flags f;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--analyze")
      f.analyze = true;
    else if (a == "--plans")
      f.plans = true;
    else if (!extra(a))
      rest.push_back(argv[i]);
  }
  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  return f;
}
inline Flags init(int argc, char** argv) {
  return init(argc, argv, [](std::string_view) { return false; });
}

// Gathers the planner statistics the weekly maintenance pass would.
inline void analyze(Db& db) {
  check(db.with([](Conn& c) { return c.batch("ANALYZE"); }), "analyze");
}

// "fixture: <what> in N ms", timed from `t0`, so the figures can be read against the build.
inline void print_fixture_time(std::string_view what, std::chrono::steady_clock::time_point t0,
                               bool analyzed) {
  std::cerr << "fixture: " << what << " in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - t0)
                   .count()
            << " ms" << (analyzed ? " (with ANALYZE)" : "") << "\n";
}

// The whole road of one request: argument decoding, access check, module function, reply.
// `args_at` gives the arguments of the i-th request, so a run can spread over many records.
template <class ArgsAt>
void run_command_with(benchmark::State& st, AppState& app, const char* name, ArgsAt args_at) {
  int64_t i = 0;
  for (auto _ : st) {
    auto r = dispatch(app, name, args_at(i++));
    if (!r || !r->ok) {
      st.SkipWithError(r ? r->body.c_str() : "no such command");
      return;
    }
    benchmark::DoNotOptimize(r->body.data());
  }
}
inline void run_command(benchmark::State& st, AppState& app, const char* name, const json& args) {
  run_command_with(st, app, name, [&](int64_t) -> const json& { return args; });
}

// Steps a bound statement to its end, reading every row with `map` as a command would; returns
// the number of rows.
template <class Map>
Result<size_t> read_rows(Stmt& s, Map map) {
  size_t n = 0;
  for (;;) {
    TRY_ASSIGN(bool more, s.step());
    if (!more) break;
    benchmark::DoNotOptimize(map(s.row()));
    ++n;
  }
  return n;
}

// The statement prepared (from the connection's cache), bound and stepped, each row read
// into its record; no JSON.
template <class Map>
Result<size_t> raw_rows(Conn& c, std::string_view text, const std::vector<std::string>& params,
                        Map map) {
  TRY_ASSIGN(Stmt s, c.prepare(text));
  for (size_t i = 0; i < params.size(); ++i) TRY(s.bind(static_cast<int>(i + 1), params[i]));
  return read_rows(s, map);
}

// Runs `rows` (Conn& -> Result<size_t>) once per iteration; the last row count goes into the
// report.
template <class Rows>
void run_counted(benchmark::State& st, Db& db, Rows rows) {
  size_t count = 0;
  for (auto _ : st) {
    auto n = db.with([&](Conn& c) -> Result<size_t> { return rows(c); });
    if (!n) return st.SkipWithError(n.error().text().c_str());
    count = *n;
  }
  st.counters["rows"] = static_cast<double>(count);
}

// One list statement run straight on the connection; the row count goes into the report.
template <class Map>
void run_raw_list(benchmark::State& st, Db& db, const std::string& text,
                  const std::vector<std::string>& params, Map map) {
  run_counted(st, db, [&](Conn& c) { return raw_rows(c, text, params, map); });
}

// The same with typed parameters, bound as they are.
template <class Map, class... P>
void run_raw(benchmark::State& st, Db& db, std::string_view text, Map map, const P&... params) {
  run_counted(st, db, [&](Conn& c) -> Result<size_t> {
    TRY_ASSIGN(Stmt s, c.prepare(text));
    TRY(s.bind_all(params...));
    return read_rows(s, map);
  });
}

// The engine's plan of one statement under `name`, for reading beside the figures.
inline void print_plan(Conn& c, std::string_view name, std::string_view text,
                       const std::vector<std::string>& params = {}) {
  std::cerr << name << ":\n";
  auto rows = raw_rows(c, "EXPLAIN QUERY PLAN " + std::string(text), params, [](const Row& r) {
    std::cerr << "  " << r.text(3) << "\n";
    return 0;
  });
  if (!rows) std::cerr << "  " << rows.error().text() << "\n";
}

}  // namespace corvane::bench
