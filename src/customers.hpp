#pragma once
// Customer records: search, create, edit, soft delete and merge.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct Customer {
  int64_t id = 0;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> address;
  std::optional<std::string> notes;
};
void to_json(ojson& j, const Customer& c);

struct CustomerInput {
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> address;
  std::optional<std::string> notes;
};
void decode_into(const json& j, CustomerInput& in);

namespace customers {

// The six columns "id, name, phone, email, address, notes", in that order.
Customer row_to_customer(const Row& r);

// Live customers whose name, phone or e-mail contains the query (LIKE, so "%" and "_" typed by
// the user are wildcards), or whose phone digits contain the query's digits; by name, at most
// 200. No query lists everyone.
Result<std::vector<Customer>> list(Db& db, const std::optional<std::string>& query);
// A live customer, or none (also when the lookup itself fails).
std::optional<Customer> get(Db& db, int64_t id);
Result<int64_t> create(Db& db, const CustomerInput& in);
Status update(Db& db, int64_t id, const CustomerInput& in);
// Refused while the customer has a ticket that is neither deleted nor in a terminal status.
Status remove(Db& db, int64_t id);
// Moves everything of `source` to `target` and deletes `source` softly, all or nothing.
// The caller refuses target == source first.
Status merge(Db& db, int64_t target, int64_t source);

}  // namespace customers
}  // namespace corvane
