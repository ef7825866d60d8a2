#pragma once
// A shop with staff and suppliers, for the product, stock, supplier and purchase-order tests.
#include "repair_shop.hpp"

namespace corvane::test {

struct Stockroom : RepairShop {
  Stockroom() {
    sql("INSERT INTO suppliers (id, name, phone, email) VALUES "
        "(1, 'Parts Direct', '555-0200', 'orders@parts.example'), (2, 'Screens Ltd', NULL, NULL);");
  }

  double num(const std::string& query) { return std::stod(value(query)); }

  // A tracked product with no stock; `extra` overrides members of the input.
  int64_t product(const std::string& name, json extra = json::object()) {
    json input = {{"sku", nullptr},         {"barcode", nullptr}, {"name", name},
                  {"description", nullptr}, {"kind", "part"},     {"cost", 1.0},
                  {"price", 2.0},           {"taxable", true},    {"track_stock", true},
                  {"stock_qty", 0},         {"reorder_level", 0}, {"supplier_id", nullptr},
                  {"category", nullptr}};
    input.update(extra);
    json id = ok("create_product", {{"input", input}});
    return id.is_number_integer() ? id.get<int64_t>() : -1;
  }

  double stock(int64_t product_id) {
    return num("SELECT stock_qty FROM products WHERE id = " + std::to_string(product_id));
  }
  double ledger_sum(int64_t product_id) {
    return num("SELECT COALESCE(SUM(delta), 0) FROM stock_ledger WHERE product_id = " +
               std::to_string(product_id));
  }
};

}  // namespace corvane::test
