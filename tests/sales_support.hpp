#pragma once
// A shop with a small catalogue written with plain SQL, for the sale, document, template and
// suggestion tests.
#include "repair_shop.hpp"

namespace corvane::test {

struct Counter : RepairShop {
  // 1 Screen: tracked, 3 on hand. 2 Labour: a service, untracked. 3 Case: tracked, 10 on
  // hand. 4 Cable: untracked with 5 on hand.
  Counter() {
    sql(R"sql(
      INSERT INTO products (id, name, kind, cost, price, track_stock, stock_qty) VALUES
        (1, 'Screen', 'part', 40, 90, 1, 3),
        (2, 'Labour', 'service', 0, 50, 0, 0),
        (3, 'Case', 'product', 2.5, 15, 1, 10),
        (4, 'Cable', 'product', 1.25, 9, 0, 5);
    )sql");
  }

  static json line(std::optional<int64_t> product, const std::string& description, double qty,
                   double price, bool taxable = true) {
    return {{"product_id", product ? json(*product) : json(nullptr)},
            {"description", description},
            {"kind", product ? "product" : "custom"},
            {"qty", qty},
            {"unit_price", price},
            {"taxable", taxable}};
  }

  // A sale of the given lines; `extra` overrides members of the NewSale.
  json sale_args(json items, json extra = json::object()) {
    json sale = {{"customer_id", nullptr}, {"ticket_id", nullptr}, {"employee_id", nullptr},
                 {"items", std::move(items)}, {"note", nullptr}};
    sale.update(extra);
    return {{"sale", sale}};
  }
  int64_t sell(json items, json extra = json::object()) {
    json id = ok("create_sale", sale_args(std::move(items), std::move(extra)));
    return id.is_number_integer() ? id.get<int64_t>() : -1;
  }

  json doc_args(const std::string& kind, json items, json extra = json::object()) {
    json doc = {{"kind", kind},       {"customer_id", 1},   {"ticket_id", nullptr},
                {"employee_id", nullptr}, {"items", std::move(items)}, {"note", nullptr},
                {"valid_until", nullptr}, {"due_at", nullptr}};
    doc.update(extra);
    return {{"doc", doc}};
  }
  int64_t issue(const std::string& kind, json items, json extra = json::object()) {
    json id = ok("create_document", doc_args(kind, std::move(items), std::move(extra)));
    return id.is_number_integer() ? id.get<int64_t>() : -1;
  }

  double stock(int64_t product) {
    return std::stod(value("SELECT stock_qty FROM products WHERE id = " + std::to_string(product)));
  }
};

}  // namespace corvane::test
