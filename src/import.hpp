#pragma once
// CSV import: rows parsed in the page arrive as JSON records and are added as customers,
// catalogue items (with their opening stock), suppliers or customer devices. Each call is one
// transaction over all its rows; it only adds, never changes or deletes a record.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct CustomerRow {
  std::string name;
  std::optional<std::string> phone, email, address, notes;
};
struct SupplierRow {
  std::string name;
  std::optional<std::string> phone, email, notes;
};
struct ProductRow {
  std::string name;
  std::optional<std::string> sku, barcode, description;
  std::optional<double> price, cost, stock_qty, reorder_level;
  std::optional<std::string> kind;
};
struct AssetRow {
  std::optional<std::string> customer_email, customer_phone, customer_name;
  std::string name;
  std::optional<std::string> asset_type, serial, brand, model, imei, notes;
};
void decode_into(const json& j, CustomerRow& r);
void decode_into(const json& j, SupplierRow& r);
void decode_into(const json& j, ProductRow& r);
void decode_into(const json& j, AssetRow& r);

struct ImportSummary {
  uint64_t imported = 0;
  uint64_t skipped = 0;
  std::vector<std::string> errors;  // at most 50, in row order
};
void to_json(ojson& j, const ImportSummary& s);

namespace import {

// Trimmed of Unicode white space; blank becomes none.
std::optional<std::string> clean(const std::optional<std::string>& s);

// The duplicate tests. Names are equal ignoring ASCII case.
Result<bool> customer_exists(Conn& c, const std::string& name,
                             const std::optional<std::string>& phone,
                             const std::optional<std::string>& email);
Result<bool> product_exists(Conn& c, const std::string& name,
                            const std::optional<std::string>& sku);
Result<bool> supplier_exists(Conn& c, const std::string& name);
// The owner of a device: by e-mail, else phone, else name (each cleaned, ignoring ASCII case).
Result<std::optional<int64_t>> find_customer(Conn& c, const std::optional<std::string>& email,
                                             const std::optional<std::string>& phone,
                                             const std::optional<std::string>& name);
// Sets the cleaned text under `key` when anything is left of it.
void put(json& obj, const char* key, const std::optional<std::string>& value);

// Each runs on the locked connection, in a transaction of its own.
Result<ImportSummary> import_customers(Conn& c, const std::vector<CustomerRow>& rows);
Result<ImportSummary> import_products(Conn& c, const std::vector<ProductRow>& rows);
Result<ImportSummary> import_suppliers(Conn& c, const std::vector<SupplierRow>& rows);
Result<ImportSummary> import_assets(Conn& c, const std::vector<AssetRow>& rows);

}  // namespace import
}  // namespace corvane
