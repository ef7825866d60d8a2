/*
 * Replaces the shop's business data with a fixed demo shop whose dates are counted back or forward
 * from today. seed empties the business tables and calls seed_inner inside one transaction with
 * foreign-key checks off. seed_inner adds staff and suppliers, then the catalogue, customers with
 * their devices, tickets, sales, quotes, invoices, appointments and reminders, passing the new ids
 * along in vectors. New tickets, sales and documents are numbered after the highest number already
 * stored, and the counters are raised at the end so later real records continue from there.
 */
#include "sampledata.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "json.hpp"
#include "presets.hpp"
#include "settings.hpp"
#include "text.hpp"

namespace corvane::sampledata {
namespace {

// ---- the fixed sample content ------------------------------------------------------------
//
// Every address is at a domain reserved for examples and every phone number lies in the
// 555-0100 to 555-0199 range kept for fiction, so no reminder or automatic message sent from
// a sample shop can reach a real person.

struct Staff {
  const char* name;
  const char* role;
};
// seed_inner adds each of these only when no live employee has the name, so seeding twice does not
// duplicate them.
constexpr Staff kStaff[] = {
    {"Sam Rivera", "technician"}, {"Priya Patel", "technician"}, {"Jordan Lee", "cashier"}};

struct Supplier {
  const char* name;
  const char* email;
};
// Each supplier's phone is built in seed_inner from its position in this list.
constexpr Supplier kSuppliers[] = {{"PartsPro Supply", "orders@example.net"},
                                   {"MobileFix Wholesale", "sales@example.net"},
                                   {"Laptop Parts Direct", "trade@example.net"},
                                   {"ScreenWorks Ltd", "screens@example.net"},
                                   {"CableCo Distribution", "cables@example.net"},
                                   {"PowerCell Batteries", "batteries@example.net"}};

// cost, price, stock and reorder go straight into the product row; a service row is stored
// untracked, so its zero stock never matters.
struct CatalogueRow {
  const char* name;
  const char* sku;
  const char* kind;
  double cost, price, stock, reorder;
};
// Parts, then products, then services. Three goods start at or below their reorder level.
constexpr CatalogueRow kCatalogue[] = {
    {"iPhone 13 screen", "SCR-IP13", "part", 45, 129, 2, 3},
    {"iPhone 12 screen", "SCR-IP12", "part", 40, 119, 6, 3},
    {"Galaxy S22 screen", "SCR-GS22", "part", 55, 159, 4, 2},
    {"Pixel 7 screen", "SCR-PX7", "part", 42, 139, 5, 2},
    {"iPhone 13 battery", "BAT-IP13", "part", 12, 69, 1, 4},
    {"Galaxy S22 battery", "BAT-GS22", "part", 14, 69, 8, 3},
    {"Dell XPS 13 battery", "BAT-XPS13", "part", 38, 119, 5, 2},
    {"MacBook Air battery", "BAT-MBA", "part", 48, 149, 3, 2},
    {"iPhone 13 charge port", "PRT-IP13", "part", 8, 59, 12, 4},
    {"Galaxy S22 charge port", "PRT-GS22", "part", 6, 49, 15, 5},
    {"ThinkPad T14 DC jack", "PRT-T14", "part", 9, 49, 7, 2},
    {"iPhone 13 rear camera", "CAM-IP13", "part", 35, 99, 4, 2},
    {"Laptop SSD 1TB", "SSD-1TB", "product", 58, 129, 6, 2},
    {"Laptop SSD 512GB", "SSD-512", "product", 34, 79, 8, 2},
    {"Laptop RAM 16GB", "RAM-16", "product", 32, 69, 10, 3},
    {"Thermal paste tube", "TP-01", "product", 3, 12, 20, 5},
    {"Tempered glass screen protector", "ACC-SP", "product", 1.5, 14.99, 40, 10},
    {"Phone case", "ACC-CASE", "product", 4, 19.99, 25, 6},
    {"USB-C cable 1m", "ACC-USBC", "product", 2, 12.99, 6, 8},
    {"Lightning cable 1m", "ACC-LTG", "product", 2.5, 14.99, 18, 8},
    {"20W USB-C charger", "ACC-CHG", "product", 7, 24.99, 15, 5},
    {"Power bank 10000mAh", "ACC-PB", "product", 12, 39.99, 10, 4},
    {"Wireless earbuds", "ACC-EAR", "product", 18, 49.99, 9, 3},
    {"128GB memory card", "ACC-SD", "product", 9, 24.99, 12, 4},
    {"Diagnostic fee", "SVC-DIAG", "service", 0, 39, 0, 0},
    {"Screen replacement labour", "SVC-SCR", "service", 0, 59, 0, 0},
    {"Battery replacement labour", "SVC-BAT", "service", 0, 49, 0, 0},
    {"Data recovery", "SVC-DATA", "service", 0, 99, 0, 0},
    {"Malware cleanup", "SVC-MAL", "service", 0, 79, 0, 0},
    {"Water damage treatment", "SVC-H2O", "service", 0, 89, 0, 0},
    {"Operating system reinstall", "SVC-OS", "service", 0, 69, 0, 0},
};

// Indexed 0 to 25 by insert_customers; last names are taken at (3i + 1) mod 26, and as 3 and 26
// share no factor each last name is used exactly once.
constexpr const char* kFirstNames[26] = {
    "Alice", "Ben",  "Chloe", "Daniel", "Emma", "Felix",  "Grace", "Henry", "Isla",
    "Jack",  "Kara", "Liam",  "Maya",   "Noah", "Olivia", "Peter", "Quinn", "Ruby",
    "Sean",  "Tara", "Umar",  "Vera",   "Will", "Ximena", "Yusuf", "Zoe"};
constexpr const char* kLastNames[26] = {
    "Adams",  "Brooks", "Carter", "Dalton", "Evans", "Foster", "Garcia", "Hughes",  "Irwin",
    "Jensen", "Khan",   "Lopez",  "Murphy", "Nolan", "Owens",  "Price",  "Quinlan", "Reyes",
    "Shaw",   "Turner", "Upton",  "Vargas", "Walsh", "Xu",     "Young",  "Zimmer"};
// Customer i lives on street i mod 10, at house number 7i + 100.
constexpr const char* kStreets[10] = {"Oak Street",  "Maple Avenue", "Cedar Lane",   "Elm Road",
                                      "Pine Court",  "Birch Way",    "Willow Drive", "Ash Grove",
                                      "Harbor View", "Mill Lane"};
// Phones and tablets of common makes and laptops, told apart by pick_asset_type's keywords.
constexpr const char* kModels[15] = {
    "iPhone 13",      "Galaxy S22",    "Dell XPS 13",      "iPad Air",     "Pixel 7",
    "MacBook Air M1", "iPhone 12",     "Lenovo Tab P11",   "ThinkPad T14", "Galaxy A54",
    "HP Pavilion 15", "iPhone 14 Pro", "Surface Laptop 5", "iPad Mini",    "Pixel 6a"};
constexpr const char* kFaults[12] = {
    "Cracked screen after a drop",     "No power, will not turn on",
    "Battery drains within hours",     "Charge port loose, charges only at an angle",
    "Water damage, dropped in a sink", "Malware pop-ups and slow start-up",
    "No display, backlight only",      "Rear camera photos blurry",
    "Speaker crackles at any volume",  "Stuck in a boot loop",
    "Several keyboard keys dead",      "Overheats and shuts down under load"};
// Ticket k gets status k mod 7; only 'completed' tickets get a closed time.
constexpr const char* kStatuses[7] = {"intake",         "diagnosing",  "awaiting_approval",
                                      "awaiting_parts", "in_progress", "ready",
                                      "completed"};
constexpr const char* kPriorities[5] = {"low", "normal", "normal", "high", "urgent"};
// Quote q takes status q mod 6; none of these is 'paid' or 'partial', so make_document records
// nothing paid on any quote.
constexpr const char* kQuoteStatuses[6] = {"draft",    "sent", "accepted",
                                           "declined", "sent", "accepted"};
// Invoice j takes status j mod 6, so half of the twelve invoices are paid in full and two are half
// paid.
constexpr const char* kInvoiceStatuses[6] = {"sent", "paid", "paid", "partial", "paid", "sent"};
constexpr const char* kAppointmentTitles[6] = {
    "Pickup", "Drop-off", "Diagnostic", "Battery replacement", "Screen repair", "Data transfer"};
constexpr const char* kReminderTitles[5] = {"6-month battery check", "Screen protector replacement",
                                            "Annual tune-up", "Backup & health check",
                                            "Cooling / dust clean"};

// The business tables, emptied in this order. Job-template lines that name a catalogue item go
// with the catalogue: left pointing at deleted products, every later save of their template
// would fail on its foreign key.
constexpr const char* kEmpty =
    "DELETE FROM sale_items; DELETE FROM sales; DELETE FROM payments; "
    "DELETE FROM document_items; DELETE FROM document_payments; DELETE FROM documents; "
    "DELETE FROM purchase_order_items; DELETE FROM purchase_orders; DELETE FROM appointments; "
    "DELETE FROM service_reminders; DELETE FROM ticket_events; DELETE FROM tickets; "
    "DELETE FROM stock_ledger; DELETE FROM attachments; DELETE FROM assets; "
    "DELETE FROM customers; DELETE FROM products; DELETE FROM suppliers; "
    "DELETE FROM job_template_items WHERE product_id IS NOT NULL;";

// Counters are raised to the highest number in use, never lowered.
constexpr const char* kRaiseCounters =
    "UPDATE counters SET value = MAX(value, (SELECT COALESCE(MAX(number), 0) FROM tickets)) "
    "WHERE name = 'ticket_number'; "
    "UPDATE counters SET value = MAX(value, (SELECT COALESCE(MAX(number), 0) FROM sales)) "
    "WHERE name = 'sale_number'; "
    "UPDATE counters SET value = MAX(value, (SELECT COALESCE(MAX(number), 0) FROM documents "
    "WHERE kind = 'quote')) WHERE name = 'quote_number'; "
    "UPDATE counters SET value = MAX(value, (SELECT COALESCE(MAX(number), 0) FROM documents "
    "WHERE kind = 'invoice')) WHERE name = 'invoice_number'; "
    "UPDATE counters SET value = MAX(value, (SELECT COALESCE(MAX(number), 0) FROM "
    "purchase_orders)) WHERE name = 'po_number';";

// Every sample sale and document taxes its whole subtotal at this rate: a subtotal of 100 gives
// tax 8.5 and total 108.5.
constexpr double kTaxRate = 0.085;

// A customer's device as inserted: the asset id, its owner, and the model text used in appointment
// titles.
struct Device {
  int64_t id;
  int64_t customer_id;
  std::string model;
};

// E[i mod |E|], or none when the list is empty (every employee inactive, say).
std::optional<int64_t> pick(const std::vector<int64_t>& list, size_t i) {
  if (list.empty()) return std::nullopt;
  // Round robin over the list: with 3 ids, i = 4 picks the second.
  return list[i % list.size()];
}

Result<std::vector<int64_t>> ids(Conn& c, std::string_view sql) {
  return c.query(sql, [](const Row& r) { return r.i64(0); });
}

// Reads one number; the callers' queries wrap MAX in COALESCE so an empty table gives the stated
// base instead of NULL.
Result<int64_t> highest(Conn& c, std::string_view sql) {
  return c.query_one(sql, [](const Row& r) { return r.i64(0); });
}

// Zero-pads to two digits, so 7 gives "07"; the 8-byte buffer suits the hours, minutes and small
// indexes passed here.
std::string two_digits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// Converts with the process's local time zone through localtime_r; the ten-character date and its
// terminator fit the 16 bytes given.
std::string local_date(std::time_t t) {
  std::tm lt{};
  localtime_r(&t, &lt);
  char b[16];
  std::strftime(b, sizeof b, "%Y-%m-%d", &lt);
  return b;
}

// Every product gets the same creation time, 120 days back at 09:00. items receives one Item per
// catalogue row, and goods and services receive indexes into items, through which later code picks
// its lines.
Status insert_catalogue(Conn& c, const std::vector<int64_t>& suppliers, std::vector<Item>& items,
                        std::vector<size_t>& goods, std::vector<size_t>& services) {
  const std::string created = at(120, 9, 0);
  for (size_t p = 0; p < std::size(kCatalogue); ++p) {
    const CatalogueRow& row = kCatalogue[p];
    bool service = std::string_view(row.kind) == "service";
    // Goods take suppliers round robin by row position; services get none.
    std::optional<int64_t> supplier = service ? std::nullopt : pick(suppliers, p);
    TRY(c.exec(
        "INSERT INTO products (sku, name, kind, cost, price, taxable, track_stock, stock_qty, "
        "reorder_level, supplier_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7, ?8, ?9, "
        "?10)",
        row.sku, row.name, row.kind, row.cost, row.price, !service, row.stock, row.reorder,
        supplier, created));
    int64_t id = c.last_insert_id();
    // An opening 'adjust' ledger row for each stocked good makes its ledger, emptied just before,
    // add up to its stock_qty.
    if (!service && row.stock > 0) {
      TRY(
          c.exec("INSERT INTO stock_ledger (product_id, delta, reason, note) "
                 "VALUES (?1, ?2, 'adjust', 'Opening balance')",
                 id, row.stock));
    }
    (service ? services : goods).push_back(items.size());
    items.push_back(Item{id, row.name, row.kind, row.price});
  }
  return {};
}

// Adds 26 customers created a day apart from 90 days back. Even i gets one device and odd i two,
// 39 in all, with model (2i + d) mod 15 and a serial of SN and 10000 + 13i + d padded to six
// digits.
Status insert_customers(Conn& c, std::vector<int64_t>& customers, std::vector<Device>& devices) {
  for (int i = 0; i < 26; ++i) {
    std::string first = kFirstNames[i], last = kLastNames[(3 * i + 1) % 26];
    char phone[32];
    // The area code is 201 + i and the last two digits are i, so each customer's number differs.
    std::snprintf(phone, sizeof phone, "(%03d) 555-01%02d", i + 201, i);
    std::string email = text::lower_ascii(first) + "." + text::lower_ascii(last) + "@example.com";
    std::string address = std::to_string(7 * i + 100) + " " + kStreets[i % 10];
    TRY(
        c.exec("INSERT INTO customers (name, phone, email, address, created_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5)",
               first + " " + last, std::string(phone), email, address, at(90 - i, 10, i)));
    int64_t customer = c.last_insert_id();
    customers.push_back(customer);

    for (int d = 0; d <= i % 2; ++d) {
      std::string model = kModels[(2 * i + d) % 15];
      char serial[16];
      std::snprintf(serial, sizeof serial, "SN%06d", 10000 + 13 * i + d);
      ojson fields = ojson::object();  // serial first, then brand
      fields["serial"] = serial;
      // brand is the model text up to its first space, or the whole model when it has none.
      fields["brand"] = model.substr(0, model.find(' '));
      TRY(
          c.exec("INSERT INTO assets (customer_id, asset_type_id, name, fields, created_at) "
                 "VALUES (?1, ?2, ?3, ?4, ?5)",
                 customer, pick_asset_type(c, model), model, fields.dump(), at(88 - i, 10, 0)));
      devices.push_back(Device{c.last_insert_id(), customer, model});
    }
  }
  return {};
}

// Adds 28 tickets numbered on from the highest existing one, or from 1001 on an empty table,
// cycling through the devices.
Status insert_tickets(Conn& c, const std::vector<int64_t>& staff,
                      const std::vector<Device>& devices) {
  TRY_ASSIGN(int64_t base, highest(c, "SELECT COALESCE(MAX(number), 1000) FROM tickets"));
  for (int k = 0; k < 28; ++k) {
    const Device& dev = devices[k % devices.size()];
    std::string status = kStatuses[k % 7];
    // Creation spreads from 40 days back (k = 0) to today (k = 27: 40 - 27 - 13 = 0).
    int back = 40 - k - k / 2;
    std::string created = at(back, 9 + k % 6, (7 * k) % 60);
    std::optional<std::string> closed;
    // A completed ticket closes at 15:30 a day after it opened, held at today: ticket 27 opens
    // today at 12:09 and closes today at 15:30.
    if (status == "completed") closed = at(std::max(back - 1, 0), 15, 30);
    // ?9 fills both created_at and updated_at. Ticket k is assigned to staff k + 1 round robin and
    // created by the first staff id; with no active staff both are NULL.
    TRY(c.exec(
        "INSERT INTO tickets (number, customer_id, asset_id, status_key, priority, "
        "reported_fault, assigned_employee_id, created_by, created_at, updated_at, closed_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10)",
        base + 1 + k, dev.customer_id, dev.id, status, kPriorities[k % 5], kFaults[k % 12],
        pick(staff, k + 1), pick(staff, 0), created, closed));
  }
  return {};
}

// Adds 72 completed sales numbered on from the highest existing one, or from 5001 on an empty
// table; sale s has s mod 3 + 1 lines.
Status insert_sales(Conn& c, const std::vector<int64_t>& staff,
                    const std::vector<int64_t>& customers, const std::vector<Item>& items,
                    const std::vector<size_t>& goods, const std::vector<size_t>& services) {
  TRY_ASSIGN(int64_t base, highest(c, "SELECT COALESCE(MAX(number), 5000) FROM sales"));
  for (int s = 0; s < 72; ++s) {
    struct Line {
      const Item* item;
      double qty;
    };
    std::vector<Line> lines;
    for (int l = 0; l <= s % 3; ++l) {
      // Line l of sale s is a service when s + l is a multiple of 3, otherwise good (2s + l) mod
      // the goods count, at qty 1 when s + l is even and 2 when odd. Sale 0 is one line of the
      // first service: 39, tax 3.315, total 42.315.
      if ((s + l) % 3 == 0) {
        lines.push_back({&items[services[(s + l) % services.size()]], 1});
      } else {
        const Item& item = items[goods[(2 * s + l) % goods.size()]];
        double qty = item.kind == "service" || (s + l) % 2 == 0 ? 1 : 2;
        lines.push_back({&item, qty});
      }
    }
    double subtotal = 0;
    for (const Line& l : lines) subtotal += l.item->price * l.qty;
    double tax = subtotal * kTaxRate;

    // The latest few sales are from the last hour, timed by the engine in UTC like real ones.
    std::string created;
    // Sales 0 to 3 fall 0, 20, 40 and 60 minutes before now; the rest go back 5s/8 whole days, so
    // sale 4 is 2 days back at 14:44.
    if (s < 4) {
      TRY_ASSIGN(created, c.query_one(
                              "SELECT datetime('now', ?1)", [](const Row& r) { return r.text(0); },
                              "-" + std::to_string(20 * s) + " minutes"));
    } else {
      created = at(5 * s / 8, s % 8 + 10, (11 * s) % 60);
    }
    std::optional<int64_t> customer;
    // Every sale whose s is divisible by 3 is a walk-in with no customer.
    if (s % 3 != 0) customer = customers[s % customers.size()];
    TRY(c.exec(
        "INSERT INTO sales (number, customer_id, employee_id, status, subtotal, discount, tax, "
        "total, created_at) VALUES (?1, ?2, ?3, 'completed', ?4, 0, ?5, ?6, ?7)",
        base + 1 + s, customer, pick(staff, s), subtotal, tax, subtotal + tax, created));
    int64_t sale = c.last_insert_id();
    for (const Line& l : lines) {
      TRY(
          c.exec("INSERT INTO sale_items (sale_id, product_id, description, kind, qty, unit_price, "
                 "taxable, line_total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7)",
                 sale, l.item->id, l.item->name, l.item->kind, l.qty, l.item->price,
                 l.item->price * l.qty));
    }
  }
  return {};
}

// Two appointments a day for seven days from two days ago, as i and i + 7 share day d. Past days
// are 'completed', today 'confirmed', later days 'booked'; appointment 9 is today from 11:30 to
// 12:30.
Status insert_diary(Conn& c, const std::vector<int64_t>& staff,
                    const std::vector<Device>& devices) {
  for (int i = 0; i < 14; ++i) {
    int d = i < 7 ? i : i - 7;
    const Device& dev = devices[(3 * i) % devices.size()];
    std::string minute = i % 2 ? "30" : "00";
    std::string date = day(d - 2);
    const char* status = d < 2 ? "completed" : d == 2 ? "confirmed" : "booked";
    TRY(c.exec(
        "INSERT INTO appointments (customer_id, employee_id, title, notes, start_at, end_at, "
        "status) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        dev.customer_id, pick(staff, i), std::string(kAppointmentTitles[i % 6]) + " — " + dev.model,
        "Ref device " + std::to_string(dev.id),
        date + " " + two_digits(9 + d) + ":" + minute + ":00",
        date + " " + two_digits(10 + d) + ":" + minute + ":00", status));
  }
  // Ten open reminders on every fifth device, due from 3 days ago to 6 days ahead.
  for (int r = 0; r < 10; ++r) {
    const Device& dev = devices[(5 * r) % devices.size()];
    TRY(
        c.exec("INSERT INTO service_reminders (customer_id, asset_id, title, due_at, status) "
               "VALUES (?1, ?2, ?3, ?4, 'open')",
               dev.customer_id, dev.id, kReminderTitles[r % 5], day(r - 3)));
  }
  return {};
}

}  // namespace

// Steps back whole 86,400-second days from now, takes that instant's local date and appends the
// hour and minute unchecked: at(0, 9, 5) is today at 09:05:00.
std::string at(int days_back, int hour, int minute) {
  std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days_back) * 86400;
  return local_date(t) + " " + two_digits(hour) + ":" + two_digits(minute) + ":00";
}

// Negative offsets give past dates: day(-2) is two days ago.
std::string day(int offset) {
  return local_date(std::time(nullptr) + static_cast<std::time_t>(offset) * 86400);
}

// Sorts the model into phone, tablet or laptop by keyword, tested in that order, so "Lenovo Tab
// P11" is a tablet and "ThinkPad T14" a laptop.
std::optional<int64_t> pick_asset_type(Conn& c, std::string_view model) {
  std::string m = text::lower_ascii(model);
  auto has = [&](const char* w) { return m.find(w) != std::string::npos; };
  const char* word = has("iphone") || has("galaxy") || has("pixel") ? "phone"
                     : has("ipad") || has("tab")                    ? "tablet"
                                                                    : "laptop";
  auto id = [](const Row& r) { return r.i64(0); };
  // Takes the first asset type by id whose label or key contains the word; a failed query is not
  // returned as an error but falls through, first to the lowest sort_order type and then to none.
  auto found = c.query_opt(
      "SELECT id FROM asset_types WHERE instr(lower(label), ?1) > 0 OR instr(lower(key), ?1) > 0 "
      "ORDER BY id LIMIT 1",
      id, word);
  if (found && *found) return **found;
  auto lowest = c.query_opt("SELECT id FROM asset_types ORDER BY sort_order, id LIMIT 1", id);
  if (lowest && *lowest) return **lowest;
  return std::nullopt;
}

// Writes one quote or invoice with two or three lines at qty 1. Seed 0 takes the first good (129),
// the first service (39) and the second good (119): subtotal 287, tax 24.395, total 311.395.
Status make_document(Conn& c, std::string_view kind, int64_t number, int64_t customer_id,
                     std::optional<int64_t> employee_id, std::string_view status,
                     const std::vector<Item>& catalogue, const std::vector<size_t>& goods,
                     const std::vector<size_t>& services, int64_t seed,
                     const std::string& created_at) {
  std::vector<const Item*> lines = {&catalogue[goods[(2 * seed) % goods.size()]],
                                    &catalogue[services[seed % services.size()]]};
  if (seed % 2 == 0) lines.push_back(&catalogue[goods[(3 * seed + 1) % goods.size()]]);
  double subtotal = 0;
  for (const Item* item : lines) subtotal += item->price;
  double tax = subtotal * kTaxRate, total = subtotal + tax;
  double paid = status == "paid" ? total : status == "partial" ? total * 0.5 : 0;
  bool quote = kind == "quote";
  // A quote gets valid_until 20 days ahead and an invoice due_at 14 days ahead; the other stays
  // NULL.
  std::optional<std::string> valid_until, due_at;
  if (quote)
    valid_until = day(20);
  else
    due_at = day(14);
  TRY(c.exec(
      "INSERT INTO documents (kind, number, customer_id, employee_id, status, subtotal, discount, "
      "tax, total, amount_paid, valid_until, due_at, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?9, ?10, ?11, ?12, ?12)",
      kind, number, customer_id, employee_id, status, subtotal, tax, total, paid, valid_until,
      due_at, created_at));
  int64_t doc = c.last_insert_id();
  for (const Item* item : lines) {
    // ?5 fills both unit_price and line_total, as every quantity is 1.
    TRY(
        c.exec("INSERT INTO document_items (document_id, product_id, description, kind, qty, "
               "unit_price, taxable, line_total) VALUES (?1, ?2, ?3, ?4, 1, ?5, 1, ?5)",
               doc, item->id, item->name, item->kind, item->price));
  }
  return {};
}

// Order matters: suppliers precede the catalogue that names them, the catalogue precedes the sales
// and documents that pick its items, and customers with devices precede tickets, documents and the
// diary. staff holds every active, live employee, not just the sample ones.
Status seed_inner(Conn& c) {
  TRY(settings::set_str(c, "shop.name", "Fix-It Co"));
  for (const Staff& s : kStaff) {
    TRY_ASSIGN(auto existing, c.query_opt(
                                  "SELECT id FROM employees WHERE deleted_at IS NULL AND name = ?1",
                                  [](const Row& r) { return r.i64(0); }, s.name));
    if (!existing)
      TRY(c.exec("INSERT INTO employees (name, role) VALUES (?1, ?2)", s.name, s.role));
  }
  TRY_ASSIGN(
      std::vector<int64_t> staff,
      ids(c, "SELECT id FROM employees WHERE deleted_at IS NULL AND active = 1 ORDER BY id"));

  for (size_t i = 0; i < std::size(kSuppliers); ++i) {
    TRY(c.exec("INSERT INTO suppliers (name, phone, email) VALUES (?1, ?2, ?3)", kSuppliers[i].name,
               "800-555-01" + two_digits(static_cast<int>(i) + 1), kSuppliers[i].email));
  }
  TRY_ASSIGN(std::vector<int64_t> suppliers,
             ids(c, "SELECT id FROM suppliers WHERE deleted_at IS NULL ORDER BY id"));

  std::vector<Item> items;
  std::vector<size_t> goods, services;
  TRY(insert_catalogue(c, suppliers, items, goods, services));
  std::vector<int64_t> customers;
  std::vector<Device> devices;
  TRY(insert_customers(c, customers, devices));
  TRY(insert_tickets(c, staff, devices));
  TRY(insert_sales(c, staff, customers, items, goods, services));

  TRY_ASSIGN(int64_t quotes, highest(c,
                                     "SELECT COALESCE(MAX(number), 0) FROM documents "
                                     "WHERE kind = 'quote'"));
  // Quotes are numbered after the highest quote; the invoices below use seeds 3 to 14, so their
  // lines differ from the quotes'.
  for (int q = 0; q < 10; ++q) {
    TRY(make_document(c, "quote", quotes + 1 + q, customers[q % customers.size()], pick(staff, q),
                      kQuoteStatuses[q % 6], items, goods, services, q, at(25 - q, 11, 0)));
  }
  TRY_ASSIGN(int64_t invoices, highest(c,
                                       "SELECT COALESCE(MAX(number), 0) FROM documents "
                                       "WHERE kind = 'invoice'"));
  for (int j = 0; j < 12; ++j) {
    TRY(make_document(c, "invoice", invoices + 1 + j, customers[(2 * j) % customers.size()],
                      pick(staff, j), kInvoiceStatuses[j % 6], items, goods, services, j + 3,
                      at(20 - j, 14, 0)));
  }

  TRY(insert_diary(c, staff, devices));
  // Runs after every insert so each counter reaches at least the highest number now stored.
  TRY(c.batch(kRaiseCounters));
  // Set last, so the flag is written only when every step before it has succeeded.
  TRY(settings::set_str(c, "sample.seeded", "1"));
  return {};
}

Status seed(Db& db) {
  // Adds the computer trade's item types only to a database without any.
  (void)presets::seed_trade(db, "computer");
  return db.with([](Conn& c) -> Status {
    // Messages, signatures and card payments are kept and go on naming the ids of deleted
    // records, so the replacement runs with the engine's foreign-key check off. The pragma
    // does nothing inside a transaction: it is set before BEGIN, and set back on after the
    // transaction has ended, whichever way it ends.
    TRY(c.batch("PRAGMA foreign_keys=OFF"));
    struct KeysBackOn {
      Conn& c;
      ~KeysBackOn() { (void)c.batch("PRAGMA foreign_keys=ON"); }
    } keys_back_on{c};
    // Emptying and filling stand or fall together: a failure anywhere leaves the old data.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // Runs inside the transaction before any insert, so the sample rows never mix with old
    // business rows.
    TRY(c.batch(kEmpty));
    TRY(seed_inner(c));
    return tx.commit();
  });
}

}  // namespace corvane::sampledata
