#pragma once
// The catalogue (products and services with their codes, prices and stock), the stock ledger
// behind every stock change, and the suppliers. inventory.cpp holds products and stock,
// inventory_suppliers.cpp the suppliers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct Product {
  int64_t id = 0;
  std::optional<std::string> sku;
  std::optional<std::string> barcode;
  std::string name;
  std::optional<std::string> description;
  std::string kind;
  double cost = 0;
  double price = 0;
  bool taxable = false;
  bool track_stock = false;
  double stock_qty = 0;
  double reorder_level = 0;
  std::optional<int64_t> supplier_id;
  std::optional<std::string> supplier_name;
  bool low_stock = false;
  bool archived = false;
  std::optional<std::string> category;
};
void to_json(ojson& j, const Product& p);

// What the product form sends for create and edit; `stock_qty` counts on create only.
struct ProductInput {
  std::optional<std::string> sku;
  std::optional<std::string> barcode;
  std::string name;
  std::optional<std::string> description;
  std::string kind;
  double cost = 0;
  double price = 0;
  bool taxable = false;
  bool track_stock = false;
  double stock_qty = 0;
  double reorder_level = 0;
  std::optional<int64_t> supplier_id;
  std::optional<std::string> category;
};
void decode_into(const json& j, ProductInput& in);

struct Supplier {
  int64_t id = 0;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> notes;
};
void to_json(ojson& j, const Supplier& s);

struct SupplierInput {
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> notes;
};
void decode_into(const json& j, SupplierInput& in);

// One movement of a product's stock: the change of `stock_qty` and its ledger row.
struct StockMove {
  int64_t product_id = 0;
  double delta = 0;
  std::string reason;
  std::optional<std::string> ref_type;
  std::optional<int64_t> ref_id;
  std::optional<std::string> note;
  std::optional<int64_t> employee_id;
};

namespace inventory {

// The product select's columns, in order: id, sku, barcode, name, description, kind, cost,
// price, track_stock, stock_qty, reorder_level, taxable, supplier_id, supplier name,
// deleted_at, category.
Product row_to_product(const Row& r);

// Live products (all of them when `include_archived`) whose name, SKU or barcode contains the
// query (LIKE: "%" and "_" are wildcards), in the category when one is given; by name, at
// most kListLimit.
Result<std::vector<Product>> list_products(Db& db, const std::optional<std::string>& query,
                                           bool low_stock_only, bool include_archived,
                                           const std::optional<std::string>& category);
// A live product, or none.
Result<std::optional<Product>> get_product(Db& db, int64_t id);
Result<std::vector<std::string>> list_categories(Db& db);
Result<int64_t> create_product(Db& db, const ProductInput& in);
Status update_product(Db& db, int64_t id, const ProductInput& in);
Status set_product_archived(Db& db, int64_t id, bool archived);
Result<int64_t> low_stock_count(Db& db);

// Codes are trimmed; a blank code is none.
std::optional<std::string> normalize_code(const std::optional<std::string>& code);
// Refuses a SKU or barcode (already normalised) that matches either code of another live
// product, without regard to ASCII case. `exclude_id` is the product being edited, or none.
Status check_unique_codes(Conn& c, const std::optional<std::string>& sku,
                          const std::optional<std::string>& barcode,
                          std::optional<int64_t> exclude_id);

// Applies one movement inside the caller's transaction: the product's stock and `updated_at`,
// then its ledger row. Every writer in this subsystem books stock through here.
Status book_stock(Conn& c, const StockMove& m);
// A manual change of stock; replies the stock afterwards. A delta of 0 writes nothing.
Result<double> adjust_stock(Db& db, int64_t product_id, double delta, const std::string& reason,
                            const std::optional<std::string>& note,
                            std::optional<int64_t> employee_id);

Result<std::vector<Supplier>> list_suppliers(Db& db);
Result<int64_t> create_supplier(Db& db, const SupplierInput& in);
Status update_supplier(Db& db, int64_t id, const SupplierInput& in);
Status delete_supplier(Db& db, int64_t id);

inline constexpr int64_t kListLimit = 500;

}  // namespace inventory
}  // namespace corvane
