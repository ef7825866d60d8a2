#pragma once
// What the command benchmarks share: fixture helpers, a command run through the dispatcher, and
// the same statement run straight on the connection.
#include <benchmark/benchmark.h>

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

// One list statement run straight on the connection; the row count goes into the report.
template <class Map>
void run_raw_list(benchmark::State& st, Db& db, const std::string& text,
                  const std::vector<std::string>& params, Map map) {
  size_t rows = 0;
  for (auto _ : st) {
    auto n = db.with([&](Conn& c) { return raw_rows(c, text, params, map); });
    if (!n) return st.SkipWithError(n.error().text().c_str());
    rows = *n;
  }
  st.counters["rows"] = static_cast<double>(rows);
}

}  // namespace corvane::bench
