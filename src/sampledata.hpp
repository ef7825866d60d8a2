#pragma once
// The sample shop: replaces the business records with a generated set for a business that
// repairs computers and phones, dated around today. Owner only; no page offers it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db.hpp"

namespace corvane::sampledata {

// One catalogue item as the generator keeps it.
struct Item {
  int64_t id = 0;
  std::string name;
  std::string kind;
  double price = 0;
};

// Empties the business tables and fills them with the sample set, all in one transaction: a
// failure leaves the data as it was.
Status seed(Db& db);
// The generator, inside an open transaction; stops at the first database error.
Status seed_inner(Conn& c);
// One quote or invoice with its lines; `goods` and `services` are positions in `catalogue`.
Status make_document(Conn& c, std::string_view kind, int64_t number, int64_t customer_id,
                     std::optional<int64_t> employee_id, std::string_view status,
                     const std::vector<Item>& catalogue, const std::vector<size_t>& goods,
                     const std::vector<size_t>& services, int64_t seed,
                     const std::string& created_at);
// The item type for a device model: phones and tablets, else laptops; never fails.
std::optional<int64_t> pick_asset_type(Conn& c, std::string_view model);

// Local time texts: the date `days_back` days ago at hour:minute ("%Y-%m-%d %H:%M:%S"), and
// the date `offset` days from today ("%Y-%m-%d").
std::string at(int days_back, int hour, int minute);
std::string day(int offset);

}  // namespace corvane::sampledata
