#pragma once
// Purchase orders: numbered, priced orders to a supplier, edited while draft, and received in
// whole or in part into stock. purchasing.cpp holds the orders, purchasing_receive.cpp the
// receipts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct NewPOItem {
  std::optional<int64_t> product_id;
  std::string description;
  double qty = 0;
  double unit_cost = 0;
};
void decode_into(const json& j, NewPOItem& in);

// The order as the editor sends it for create and edit; `employee_id` counts on create only.
struct NewPO {
  std::optional<int64_t> supplier_id;
  std::optional<int64_t> employee_id;
  std::optional<std::string> note;
  std::optional<std::string> expected_at;
  std::vector<NewPOItem> items;
};
void decode_into(const json& j, NewPO& in);

struct POListItem {
  int64_t id = 0;
  int64_t number = 0;
  std::optional<std::string> supplier_name;
  std::string status;
  double total = 0;
  int64_t item_count = 0;
  std::string created_at;
  std::optional<std::string> expected_at;
};
void to_json(ojson& j, const POListItem& p);

struct POItem {
  int64_t id = 0;
  std::optional<int64_t> product_id;
  std::string description;
  double qty = 0;
  double unit_cost = 0;
  double qty_received = 0;
  double line_total = 0;
};
void to_json(ojson& j, const POItem& p);

struct PODetail {
  int64_t id = 0;
  int64_t number = 0;
  std::optional<int64_t> supplier_id;
  std::optional<std::string> supplier_name;
  std::optional<std::string> supplier_phone;
  std::optional<std::string> supplier_email;
  std::string status;
  double total = 0;
  std::optional<std::string> note;
  std::optional<std::string> expected_at;
  std::optional<std::string> received_at;
  std::string created_at;
  std::vector<POItem> items;
};
void to_json(ojson& j, const PODetail& p);

// One line of a receipt: the order line's id and the quantity that arrived.
struct ReceiveLine {
  int64_t item_id = 0;
  double qty = 0;
};
void decode_into(const json& j, ReceiveLine& in);
void to_json(ojson& j, const ReceiveLine& l);

namespace purchasing {

// Every line needs a finite quantity above 0 and a finite unit cost of at least 0.
Status validate_items(const std::vector<NewPOItem>& items);
// The sum of qty × unit_cost over the lines, rounded to cents once.
double total(const std::vector<NewPOItem>& items);

// Live orders, all or those in one status ("all", empty or none: all); highest number first,
// at most kListLimit.
Result<std::vector<POListItem>> list(Db& db, const std::optional<std::string>& status);
Result<std::optional<PODetail>> get(Db& db, int64_t id);
Result<int64_t> create(Db& db, const NewPO& po);
// Replaces the header and the lines of a draft order that has received nothing yet.
Status update(Db& db, int64_t id, const NewPO& po);
Status set_status(Db& db, int64_t id, const std::string& status);
Status cancel(Db& db, int64_t id);
Status remove(Db& db, int64_t id);  // `delete` is a keyword: soft delete

// The outstanding quantity of every line that still has one; writes nothing.
Result<std::vector<ReceiveLine>> receive(Db& db, int64_t id);
// Books the given quantities into stock, all or nothing.
Status receive_items(Db& db, int64_t id, const std::vector<ReceiveLine>& lines,
                     std::optional<int64_t> employee_id);

// One row of the list query: id, number, supplier name, status, total, created_at,
// expected_at, line count.
POListItem row_to_list(const Row& r);

inline constexpr int64_t kListLimit = 300;
// What is left on an order at or below this counts as nothing: quantities are doubles.
inline constexpr double kReceivedTolerance = 0.0001;

}  // namespace purchasing
}  // namespace corvane
