// The benchmark shop: 20,000 customers with their items and 100,000 tickets over three years,
// the same every run (a fixed seed). Shared by the command and the page benchmarks.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db.hpp"
#include "error.hpp"

namespace corvane::shop_fixture {

// kTickets also sets the ticket_number counter at the end of generate.
constexpr int kCustomers = 20'000;
constexpr int kTickets = 100'000;

// Forty first names and fifty last names, matching the literals pick(40) and pick(50) in generate.
inline const char* kFirst[] = {"Jane", "John", "Maria", "Ahmed", "Li",    "Olga", "Pedro", "Aisha",
                        "Tom",  "Sara", "Ken",   "Nina",  "Omar",  "Eva",  "Raj",   "Lucy",
                        "Mark", "Ines", "Yuki",  "Paul",  "Grace", "Ivan", "Chloe", "Diego",
                        "Hana", "Sam",  "Zoe",   "Ben",   "Amir",  "Lena", "Felix", "Mia",
                        "Noah", "Ava",  "Leo",   "Ella",  "Hugo",  "Iris", "Oscar", "Ruth"};
inline const char* kLast[] = {
    "Smith",  "Jones",  "Brown",  "Taylor", "Wilson", "Davies", "Evans",  "Thomas",  "Roberts",
    "Walker", "Wright", "Hughes", "Green",  "Hall",   "Wood",   "Clarke", "Jackson", "White",
    "Harris", "Martin", "Cooper", "King",   "Lee",    "Baker",  "Allen",  "Young",   "Moore",
    "Hill",   "Scott",  "Ward",   "Turner", "Parker", "Morris", "Cook",   "Bell",    "Murphy",
    "Bailey", "Adams",  "Price",  "Kelly",  "Mills",  "Khan",   "Singh",  "Novak",   "Rossi",
    "Silva",  "Kim",    "Chen",   "Garcia", "Muller"};
// Twelve items, matching pick(12).
inline const char* kItems[] = {"iPhone 12",     "iPhone 14 Pro",  "Galaxy S21",  "Pixel 7",
                        "ThinkPad T480", "MacBook Air M1", "iPad 9",      "Surface Pro 7",
                        "Xperia 5",      "Moto G60",       "Dell XPS 13", "Galaxy Tab S7"};
// Fifteen faults, matching pick(15).
inline const char* kFaults[] = {"Cracked screen",         "Battery drains fast", "Will not charge",
                         "No sound from speaker",  "Water damage",        "Will not boot",
                         "Keyboard keys sticking", "Camera blurry",       "Overheating",
                         "Lost data after update", "Hinge broken",        "Touch not responding",
                         "Wi-Fi drops out",        "Fan noise",           "Port loose"};
// The six open statuses, matching pick(6); tickets get either one of these, "cancelled" or
// "completed".
inline const char* kOpen[] = {"intake",         "diagnosing",  "awaiting_approval",
                       "awaiting_parts", "in_progress", "ready"};

// Inline, so several benchmarks can include the header. Everything runs in one transaction and is
// committed only if every statement succeeds. Nothing reads the clock, so the output is fully
// repeatable.
inline Status generate(Db& db) {
  return db.with([](Conn& c) -> Status {
    std::mt19937 rng(42);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY(
        c.batch("INSERT INTO employees (id, name, role) VALUES (1, 'Olive Owner', 'owner'), "
                "(2, 'Tom Tech', 'technician'), (3, 'Tara Tech', 'technician'), "
                "(4, 'Max Manager', 'manager'), (5, 'Cass Cashier', 'cashier');"
                "INSERT INTO asset_types (id, key, label) VALUES (1, 'phone', 'Phone'), "
                "(2, 'laptop', 'Laptop'), (3, 'tablet', 'Tablet');"));

    // Indexed by customer id, with slot 0 unused. They record each customer's first asset id and
    // asset count, so a ticket can pick an asset the customer owns.
    std::vector<int64_t> first_asset(kCustomers + 1), asset_count(kCustomers + 1);
    int64_t asset_id = 0;
    for (int i = 1; i <= kCustomers; ++i) {
      std::string name = std::string(kFirst[pick(40)]) + " " + kLast[pick(50)];
      TRY(c.exec("INSERT INTO customers (id, name, phone, email) VALUES (?1, ?2, ?3, ?4)", i, name,
                 "555-" + std::to_string(100000 + i),
                 "customer" + std::to_string(i) + "@example.com"));
      // Asset ids run consecutively per customer: if customer 1 gets two assets they are 1 and 2,
      // and customer 2's start at 3.
      first_asset[i] = asset_id + 1;
      asset_count[i] = 1 + pick(2);
      for (int k = 0; k < asset_count[i]; ++k) {
        ++asset_id;
        // The serial uses a raw rng() draw, which also advances the sequence; reordering any draw
        // changes every later value.
        TRY(
            c.exec("INSERT INTO assets (id, customer_id, asset_type_id, name, fields) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)",
                   asset_id, i, 1 + pick(3), kItems[pick(12)],
                   R"({"colour":"black","serial":")" + std::to_string(rng()) + "\"}"));
      }
    }

    // Three years of work, oldest first; nearly everything but the newest few thousand is
    // closed, and one ticket in a hundred is deleted.
    const int64_t start = 1640995200;  // 2022-01-01
    // 94,608,000 / 100,000 = 946 seconds between tickets after integer division.
    const int64_t step = 3 * 365 * 86400 / kTickets;
    int64_t event_id = 0;
    for (int i = 1; i <= kTickets; ++i) {
      int customer = 1 + pick(kCustomers);
      std::optional<int64_t> asset;
      if (pick(4) != 0)
        asset = first_asset[customer] + pick(static_cast<int>(asset_count[customer]));
      int64_t at = start + i * step;
      // Only the last 3,000 tickets can be open, and two in three of those are. Because &&
      // short-circuits, pick(3) is drawn only for recent tickets.
      bool recent = i > kTickets - 3000;
      std::string status = recent && pick(3) != 0 ? kOpen[pick(6)]
                           : pick(10) == 0        ? "cancelled"
                                                  : "completed";
      // Closed tickets get closed_at equal to updated_at.
      bool closed = status == "completed" || status == "cancelled";
      std::optional<int64_t> tech;
      // Four tickets in five are assigned to employee 2 or 3, the two technicians.
      if (pick(5) != 0) tech = 2 + pick(2);
      // updated_at is one to six days after creation. ?10 is reused for closed_at and deleted_at
      // when flags ?11 and ?12 are set, and one ticket in a hundred is deleted.
      TRY(c.exec(
          "INSERT INTO tickets (id, number, customer_id, asset_id, status_key, priority, "
          "reported_fault, assigned_employee_id, created_by, created_at, updated_at, closed_at, "
          "deleted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, datetime(?9, 'unixepoch'), "
          "datetime(?10, 'unixepoch'), CASE WHEN ?11 THEN datetime(?10, 'unixepoch') END, "
          "CASE WHEN ?12 THEN datetime(?10, 'unixepoch') END)",
          i, 1000 + i, customer, asset, status, pick(8) == 0 ? "urgent" : "normal",
          kFaults[pick(15)], tech, at, at + 86400 * (1 + pick(6)), closed, pick(100) == 0));
      // Gives events consecutive ids across all tickets and credits them to the ticket's
      // technician, which may be NULL.
      auto event = [&](const char* kind, std::optional<std::string> from,
                       std::optional<std::string> to, std::optional<std::string> note,
                       int64_t when) {
        return c.exec(
            "INSERT INTO ticket_events (id, ticket_id, employee_id, kind, from_status, "
            "to_status, note, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
            "datetime(?8, 'unixepoch'))",
            ++event_id, i, tech, kind, from, to, note, when);
      };
      // Each ticket starts with a created event. Past intake it gets a move to in_progress at +1h
      // and a note at +2h, plus a final move to its status at +1 day if it went further; a
      // completed ticket has four events.
      TRY(event("created", std::nullopt, "intake", std::nullopt, at));
      if (status != "intake") {
        TRY(event("status", "intake", "in_progress", std::nullopt, at + 3600));
        TRY(event("note", std::nullopt, std::nullopt, "Customer called for an update", at + 7200));
        if (status != "in_progress")
          TRY(event("status", "in_progress", status, std::nullopt, at + 86400));
      }
    }
    // Sets the ticket_number counter to the highest generated number, 101,000.
    TRY(c.exec("UPDATE counters SET value = ?1 WHERE name = 'ticket_number'", 1000 + kTickets));
    return tx.commit();
  });
}

}  // namespace corvane::shop_fixture
