/*
 * Converts customers to and from JSON and keeps them in the customers table: search, lookup,
 * insert, update, soft delete and merge. Each database function runs its statements inside
 * Db::with on one connection, and rows are read by row_to_customer in the column order of
 * kColumns. Deleting only stamps deleted_at, and list and get filter on it, so removed or
 * merged-away customers stop showing while their rows remain. Merging repoints rows in related
 * tables from the source to the target inside one transaction, then retires the source.
 */
#include "customers.hpp"

#include <array>
#include <string_view>

#include "record_codec.hpp"

namespace corvane {

void to_json(ojson& j, const Customer& c) {
  // The contact fields go through codec::encode, while id and name are written as they are.
  j = ojson{{"id", c.id},
            {"name", c.name},
            {"phone", codec::encode(c.phone)},
            {"email", codec::encode(c.email)},
            {"address", codec::encode(c.address)},
            {"notes", codec::encode(c.notes)}};
}

void decode_into(const json& j, CustomerInput& in) {
  json o = codec::members_by_name(j, {"name", "phone", "email", "address", "notes"},
                                  "struct CustomerInput");
  codec::Fields f(o, "struct CustomerInput");
  // All five fields, the optional ones included, are read with req.
  f.req("name", in.name);
  f.req("phone", in.phone);
  f.req("email", in.email);
  f.req("address", in.address);
  f.req("notes", in.notes);
}

namespace customers {
namespace {

// Shared by list and get. Its order must match the indexes 0 to 5 that row_to_customer reads.
constexpr const char* kColumns = "id, name, phone, email, address, notes";

// The tables whose rows point at a customer, in the order the merge moves them. The names are
// spliced into SQL, so they come from here only.
constexpr std::array<std::string_view, 7> kCustomerTables{
    "assets", "tickets", "sales", "appointments", "documents", "service_reminders", "messages"};

// Keeps only ASCII digit bytes, so "(04) 555-12" gives "0455512".
std::string ascii_digits(std::string_view s) {
  std::string out;
  for (char ch : s)
    if (ch >= '0' && ch <= '9') out += ch;
  return out;
}

}  // namespace

Customer row_to_customer(const Row& r) {
  // The name is read with text, so a NULL name becomes an empty string. The other four columns
  // keep NULL as an empty optional.
  return Customer{r.i64(0), r.text(1), r.opt_text(2), r.opt_text(3), r.opt_text(4),
                  r.opt_text(5)};
}

Result<std::vector<Customer>> list(Db& db, const std::optional<std::string>& query) {
  // A missing or empty query makes ?1 = '' true, so every live customer matches, still capped at
  // 200. A query without digits, such as "ann", leaves ?3 empty, which switches the phone-digit
  // test off.
  std::string q = query.value_or("");
  std::string pattern = "%" + q + "%";
  std::string digits = ascii_digits(q);
  std::string digit_pattern = "%" + digits + "%";
  // Stored phones are compared without the punctuation people type into them, so
  // "04 555 12" finds "(04) 555-12".
  static const std::string sql =
      std::string("SELECT ") + kColumns +
      " FROM customers WHERE deleted_at IS NULL AND (?1 = '' OR name LIKE ?2 OR phone LIKE ?2"
      " OR email LIKE ?2 OR (?3 != '' AND REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE("
      "phone, ' ', ''), '-', ''), '(', ''), ')', ''), '+', ''), '.', '') LIKE ?4))"
      " ORDER BY name LIMIT 200";
  // q, pattern, digits and digit_pattern bind to ?1 through ?4 in that order.
  return db.with([&](Conn& c) { return c.query(sql, row_to_customer, q, pattern, digits,
                                               digit_pattern); });
}

std::optional<Customer> get(Db& db, int64_t id) {
  static const std::string sql =
      std::string("SELECT ") + kColumns + " FROM customers WHERE id = ?1 AND deleted_at IS NULL";
  auto r = db.with([&](Conn& c) { return c.query_opt(sql, row_to_customer, id); });
  // A database error and a missing row both end as std::nullopt.
  if (!r) return std::nullopt;
  return *r;
}

Result<int64_t> create(Db& db, const CustomerInput& in) {
  return db.with([&](Conn& c) -> Result<int64_t> {
    TRY(c.exec(
        "INSERT INTO customers (name, phone, email, address, notes) VALUES (?1, ?2, ?3, ?4, ?5)",
        in.name, in.phone, in.email, in.address, in.notes));
    // The id is read in the same with call, on the same connection that ran the insert.
    return c.last_insert_id();
  });
}

Status update(Db& db, int64_t id, const CustomerInput& in) {
  return db.with([&](Conn& c) -> Status {
    TRY(c.exec(
        "UPDATE customers SET name = ?2, phone = ?3, email = ?4, address = ?5, notes = ?6, "
        "updated_at = datetime('now') WHERE id = ?1",
        id, in.name, in.phone, in.email, in.address, in.notes));
    return {};
  });
}

Status remove(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    // Counts this customer's tickets that are not deleted and whose status has is_terminal = 0.
    // For example, one ticket in a non-terminal status gives 1, and the deletion is refused.
    TRY_ASSIGN(int64_t open,
               c.query_one("SELECT COUNT(*) FROM tickets t JOIN ticket_statuses s ON s.key = "
                           "t.status_key WHERE t.customer_id = ?1 AND t.deleted_at IS NULL AND "
                           "s.is_terminal = 0",
                           [](const Row& r) { return r.i64(0); }, id));
    if (open > 0) return fail("This customer has open repairs \u2014 close or reassign them first.");
    TRY(c.exec("UPDATE customers SET deleted_at = datetime('now') WHERE id = ?1", id));
    return {};
  });
}

Status merge(Db& db, int64_t target, int64_t source) {
  return db.with([&](Conn& c) -> Status {
    // Any early return drops `tx` uncommitted, and its destructor rolls back. An error partway
    // through the loop therefore leaves no row moved.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // Both ids must name live customers. A source already merged away gives live = 0 and fails
    // before anything changes.
    for (int64_t id : {target, source}) {
      TRY_ASSIGN(int64_t live,
                 c.query_one("SELECT COUNT(*) FROM customers WHERE id = ?1 AND deleted_at IS NULL",
                             [](const Row& r) { return r.i64(0); }, id));
      if (live == 0) return fail("One of the customers no longer exists.");
    }
    for (std::string_view table : kCustomerTables) {
      // Table names come only from kCustomerTables and are spliced in, because SQL parameters
      // cannot name a table.
      TRY(c.exec("UPDATE " + std::string(table) + " SET customer_id = ?1 WHERE customer_id = ?2",
                 target, source));
    }
    // The source is retired only after all its rows point at the target. The commit then makes
    // both steps visible together.
    TRY(c.exec("UPDATE customers SET deleted_at = datetime('now') WHERE id = ?1", source));
    return tx.commit();
  });
}

}  // namespace customers
}  // namespace corvane
