// Diary and reminder reads on a shop with 100,000 appointments and 50,000 service reminders.
//
// Each command is measured through the in-process dispatcher (argument decoding, access check,
// module function, reply encoding) beside the same statement run straight on the connection.
//
//   scheduling_bench [--analyze] [--plans] [benchmark flags]
//
// --analyze gathers planner statistics first, as the weekly maintenance pass does; --plans
// prints the engine's query plan of each statement.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "lib.hpp"
#include "reminders.hpp"
#include "scheduling.hpp"
#include "test_support.hpp"

namespace {

using namespace corvane;

constexpr int kCustomers = 20'000;
constexpr int kAppointments = 100'000;
constexpr int kReminders = 50'000;
constexpr int64_t kDay = 86'400;
constexpr int64_t kDiaryStart = 1'640'995'200;  // 2022-01-01: four years of bookings
constexpr int kDiaryDays = 4 * 365;

using bench::check;

const char* kTitles[] = {"Screen swap",    "Battery check", "Diagnosis",   "Data recovery",
                         "Pick-up",        "Water damage",  "Quote visit", "Keyboard repair",
                         "Annual service", "Camera fix"};

Status generate(Db& db) {
  return db.with([](Conn& c) -> Status {
    std::mt19937 rng(42);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY(c.batch(bench::kStaffSql));
    for (int i = 1; i <= kCustomers; ++i) {
      TRY(c.exec("INSERT INTO customers (id, name, phone) VALUES (?1, ?2, ?3)", i,
                 "Customer " + std::to_string(i), "555-" + std::to_string(100000 + i)));
      TRY(c.exec("INSERT INTO assets (id, customer_id, name) VALUES (?1, ?1, 'Phone')", i));
    }

    // Bookings between 09:00 and 17:30 in half-hour steps, oldest first; the past mostly
    // completed, a few cancelled or missed, one in a hundred deleted.
    const int64_t now = kDiaryStart + int64_t{kDiaryDays} * kDay * 3 / 4;
    for (int i = 0; i < kAppointments; ++i) {
      int64_t day = kDiaryStart + int64_t{i} * kDiaryDays / kAppointments * kDay;
      int64_t start = day + 9 * 3600 + pick(18) * 1800;
      int64_t end = start + (1 + pick(2)) * 1800;
      std::optional<int64_t> customer;
      if (pick(10) != 0) customer = 1 + pick(kCustomers);
      std::optional<int64_t> employee;
      if (pick(6) != 0) employee = 2 + pick(4);
      int r = pick(20);
      const char* status = start > now ? (r < 15 ? "booked" : "confirmed")
                           : r == 0    ? "cancelled"
                           : r == 1    ? "no_show"
                                       : "completed";
      TRY(c.exec(
          "INSERT INTO appointments (customer_id, employee_id, title, start_at, end_at, status, "
          "deleted_at) VALUES (?1, ?2, ?3, strftime('%Y-%m-%d %H:%M', ?4, 'unixepoch'), "
          "strftime('%Y-%m-%d %H:%M', ?5, 'unixepoch'), ?6, "
          "CASE WHEN ?7 THEN datetime('now') END)",
          customer, employee, kTitles[pick(10)], start, end, status, pick(100) == 0));
    }

    // Due dates from four years ago to a year ahead of today; most past ones handled.
    const int64_t today = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    for (int i = 0; i < kReminders; ++i) {
      int64_t due = today - 4 * 365 * kDay + int64_t{i} * 5 * 365 / kReminders * kDay;
      int r = pick(20);
      const char* status = due > today ? "open" : r < 17 ? "done" : r < 18 ? "dismissed" : "open";
      int customer = 1 + pick(kCustomers);
      TRY(c.exec(
          "INSERT INTO service_reminders (customer_id, asset_id, title, due_at, status, "
          "recurrence_months, deleted_at) VALUES (?1, ?2, ?3, date(?4, 'unixepoch'), ?5, ?6, "
          "CASE WHEN ?7 THEN datetime('now') END)",
          customer, pick(2) ? std::optional<int64_t>(customer) : std::nullopt, kTitles[pick(10)],
          due, status, pick(3) == 0 ? std::optional<int64_t>(12) : std::nullopt, pick(100) == 0));
    }
    return tx.commit();
  });
}

// ---- the two ways of running a statement ---------------------------------------------------

AppState* g_app = nullptr;

void run_command(benchmark::State& st, const char* name, const json& args) {
  bench::run_command(st, *g_app, name, args);
}

// The statement prepared (from the connection's cache), bound and stepped, each row read into
// its record; no JSON.
template <class Map, class... P>
void run_raw(benchmark::State& st, const std::string& text, Map map, const P&... params) {
  bench::run_raw(st, g_app->database(), text, map, params...);
}

std::string appt_sql(std::string_view where) {
  return std::string(scheduling::sql::kSelect) + std::string(where);
}
std::string reminder_sql(std::string_view where) {
  return std::string(reminders::sql::kSelect) + std::string(where);
}

void print_plans(Db& db) {
  std::pair<const char*, std::string> qs[] = {
      {"list week", appt_sql(scheduling::sql::kListWhere)},
      {"conflicts", appt_sql(scheduling::sql::kConflictsWhere)},
      {"open reminders", reminder_sql(reminders::sql::kOpenWhere)},
      {"due soon count", std::string(reminders::sql::kDueSoonCount)},
  };
  db.with([&](Conn& c) {
    for (const auto& [name, q] : qs) bench::print_plan(c, name, q);
  });
}

}  // namespace

int main(int argc, char** argv) {
  auto [analyze, plans] = bench::init(argc, argv);

  test::TestApp app;
  auto t0 = std::chrono::steady_clock::now();
  check(generate(app.db()), "fixture");
  if (analyze) bench::analyze(app.db());
  bench::print_fixture_time(
      std::to_string(kAppointments) + " appointments, " + std::to_string(kReminders) + " reminders",
      t0, analyze);
  if (plans) print_plans(app.db());
  app.sign_in_as(1, "owner");
  g_app = &app.state;

  auto us = benchmark::kMicrosecond;
  auto appt = [](const Row& r) { return scheduling::row_to_appt(r).id; };
  auto reminder = [](const Row& r) { return reminders::row_to_reminder(r).id; };

  // A week in the middle of the diary.
  const std::string from = "2024-03-04 00:00", to = "2024-03-11 00:00";
  benchmark::RegisterBenchmark("list_appointments/week/command", [=](benchmark::State& st) {
    run_command(st, "list_appointments", json{{"from", from}, {"to", to}});
  })->Unit(us);
  benchmark::RegisterBenchmark("list_appointments/week/raw", [=](benchmark::State& st) {
    run_raw(st, appt_sql(scheduling::sql::kListWhere), appt, from, to);
  })->Unit(us);

  // The check runs on every change of the dialog's times: once early in the diary, once for a
  // slot in its last week, where the most bookings start before the proposed end.
  struct Slot {
    const char* name;
    std::string start, end;
  } slots[] = {{"early", "2022-03-09 10:00", "2022-03-09 11:00"},
               {"mid", "2024-03-06 10:00", "2024-03-06 11:00"},
               {"latest", "2025-12-29 10:00", "2025-12-29 11:00"}};
  for (const auto& s : slots) {
    benchmark::RegisterBenchmark(
        (std::string("appointment_conflicts/") + s.name + "/command").c_str(),
        [=](benchmark::State& st) {
          run_command(st, "appointment_conflicts",
                      json{{"employeeId", 2},
                           {"startAt", s.start},
                           {"endAt", s.end},
                           {"excludeId", nullptr}});
        })
        ->Unit(us);
    benchmark::RegisterBenchmark((std::string("appointment_conflicts/") + s.name + "/raw").c_str(),
                                 [=](benchmark::State& st) {
                                   run_raw(st, appt_sql(scheduling::sql::kConflictsWhere), appt,
                                           int64_t{2}, int64_t{-1}, s.end, s.start);
                                 })
        ->Unit(us);
  }

  benchmark::RegisterBenchmark("list_open_reminders/command", [](benchmark::State& st) {
    run_command(st, "list_open_reminders", json::object());
  })->Unit(us);
  benchmark::RegisterBenchmark("list_open_reminders/raw", [=](benchmark::State& st) {
    run_raw(st, reminder_sql(reminders::sql::kOpenWhere), reminder);
  })->Unit(us);
  benchmark::RegisterBenchmark("reminders_due_count/command", [](benchmark::State& st) {
    run_command(st, "reminders_due_count", json::object());
  })->Unit(us);
  benchmark::RegisterBenchmark("reminders_due_count/raw", [](benchmark::State& st) {
    run_raw(st, std::string(reminders::sql::kDueSoonCount), [](const Row& r) { return r.i64(0); });
  })->Unit(us);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
