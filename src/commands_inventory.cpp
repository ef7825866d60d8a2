// The commands of products, stock, suppliers and purchase orders.
#include "audit.hpp"
#include "commands.hpp"
#include "inventory.hpp"
#include "purchasing.hpp"

namespace corvane {
namespace commands {
namespace {

// The area name that every write, stock, supplier and purchase-order command here checks before it
// touches the database. Product reads never check it.
constexpr const char* kInventory = "inventory";

}  // namespace

// ---- products: the catalogue is read before anybody signs in (labels, dashboard) --------

Result<std::vector<Product>> list_products(AppState& s, std::optional<std::string> query,
                                           std::optional<bool> low_stock_only,
                                           std::optional<bool> include_archived,
                                           std::optional<std::string> category) {
  // An omitted lowStockOnly or includeArchived is passed on as false. The query and category go
  // through exactly as sent, including when they are unset.
  return inventory::list_products(s.database(), query, low_stock_only.value_or(false),
                                  include_archived.value_or(false), category);
}

// No area check applies, the same as for the list. The optional result type lets an unknown id
// come back as an empty value instead of a failure.
Result<std::optional<Product>> get_product(AppState& s, int64_t id) {
  return inventory::get_product(s.database(), id);
}

Result<std::vector<std::string>> list_product_categories(AppState& s) {
  return inventory::list_categories(s.database());
}

// Only the number is returned, so a caller can show the count without loading the product list.
Result<int64_t> low_stock_count(AppState& s) { return inventory::low_stock_count(s.database()); }

Result<int64_t> create_product(AppState& s, ProductInput input) {
  // The area check comes before the write, so a refused caller changes nothing. Creating and
  // updating a product leave no audit record here.
  TRY(s.session.require_area(kInventory));
  return inventory::create_product(s.database(), input);
}

Result<void> update_product(AppState& s, int64_t id, ProductInput input) {
  TRY(s.session.require_area(kInventory));
  return inventory::update_product(s.database(), id, input);
}

Result<void> set_product_archived(AppState& s, int64_t id, bool archived) {
  TRY(s.session.require_area(kInventory));
  // The audit record is written only after the archive step succeeds. The flag picks the action:
  // true records "archive_product" and false records "restore_product", both with an empty detail.
  TRY(inventory::set_product_archived(s.database(), id, archived));
  audit::record(s, archived ? "archive_product" : "restore_product", "product", id, "");
  return {};
}

Result<double> adjust_stock(AppState& s, int64_t product_id, double delta, std::string reason,
                            std::optional<std::string> note, std::optional<int64_t> employee_id) {
  // The delta is passed with its sign as given, together with the reason and the optional note.
  // The employee is whatever acting_employee returns for the optional id. The double that
  // inventory::adjust_stock returns goes straight back to the page.
  TRY(s.session.require_area(kInventory));
  return inventory::adjust_stock(s.database(), product_id, delta, reason, note,
                                 acting_employee(s, employee_id));
}

// ---- suppliers --------------------------------------------------------------------------

Result<std::vector<Supplier>> list_suppliers(AppState& s) {
  // Unlike products, suppliers cannot be read without the inventory area.
  TRY(s.session.require_area(kInventory));
  return inventory::list_suppliers(s.database());
}

Result<int64_t> create_supplier(AppState& s, SupplierInput input) {
  TRY(s.session.require_area(kInventory));
  return inventory::create_supplier(s.database(), input);
}

Result<void> update_supplier(AppState& s, int64_t id, SupplierInput input) {
  TRY(s.session.require_area(kInventory));
  return inventory::update_supplier(s.database(), id, input);
}

Result<void> delete_supplier(AppState& s, int64_t id) {
  // Deleting needs two checks in this order: the area, then the "delete" action. A caller without
  // the area is refused before the action is ever checked.
  TRY(s.session.require_area(kInventory));
  TRY(s.session.require_action("delete"));
  return inventory::delete_supplier(s.database(), id);
}

// ---- purchase orders --------------------------------------------------------------------

Result<std::vector<POListItem>> list_purchase_orders(AppState& s,
                                                     std::optional<std::string> status) {
  TRY(s.session.require_area(kInventory));
  // An unset status is passed through as is. No default is chosen here.
  return purchasing::list(s.database(), status);
}

Result<std::optional<PODetail>> get_purchase_order(AppState& s, int64_t id) {
  TRY(s.session.require_area(kInventory));
  return purchasing::get(s.database(), id);
}

Result<int64_t> create_purchase_order(AppState& s, NewPO po) {
  TRY(s.session.require_area(kInventory));
  // The items are validated before the employee is resolved and before anything is written. A bad
  // item list fails the command with no order created.
  TRY(purchasing::validate_items(po.items));
  // Whatever employee id the page sent is replaced by acting_employee's result before the order is
  // stored.
  po.employee_id = acting_employee(s, po.employee_id);
  return purchasing::create(s.database(), po);
}

Result<void> update_purchase_order(AppState& s, int64_t id, NewPO po) {
  TRY(s.session.require_area(kInventory));
  // Items are validated the same way as on create. Here, though, po.employee_id is not passed
  // through acting_employee, so it goes to purchasing::update as sent.
  TRY(purchasing::validate_items(po.items));
  return purchasing::update(s.database(), id, po);
}

Result<void> set_purchase_order_status(AppState& s, int64_t id, std::string status) {
  TRY(s.session.require_area(kInventory));
  // The status is a free string. No check on its value happens here.
  return purchasing::set_status(s.database(), id, status);
}

Result<void> cancel_purchase_order(AppState& s, int64_t id) {
  TRY(s.session.require_area(kInventory));
  return purchasing::cancel(s.database(), id);
}

Result<void> delete_purchase_order(AppState& s, int64_t id) {
  TRY(s.session.require_area(kInventory));
  // The same two-step check as delete_supplier: the area first, then the "delete" action.
  TRY(s.session.require_action("delete"));
  return purchasing::remove(s.database(), id);
}

Result<void> receive_purchase_order(AppState& s, int64_t id, std::optional<int64_t> employee_id) {
  TRY(s.session.require_area(kInventory));
  // The employee is resolved before anything is read, and the same value is used for every line
  // received.
  auto employee = acting_employee(s, employee_id);
  // purchasing::receive supplies the outstanding lines. They are fed into receive_items, the same
  // path as a partial receipt.
  TRY_ASSIGN(auto outstanding, purchasing::receive(s.database(), id));
  // If every line is already received, the list is empty and the command fails with this message.
  // receive_items is never called in that case.
  if (outstanding.empty()) return fail("Nothing left to receive on this order.");
  return purchasing::receive_items(s.database(), id, outstanding, employee);
}

Result<void> receive_purchase_order_items(AppState& s, int64_t id, std::vector<ReceiveLine> lines,
                                          std::optional<int64_t> employee_id) {
  TRY(s.session.require_area(kInventory));
  // The lines come straight from the page. Unlike a full receipt, an empty list is not rejected
  // here.
  return purchasing::receive_items(s.database(), id, lines, acting_employee(s, employee_id));
}

}  // namespace commands

// The names after each function pointer list its parameters after AppState, in order. For example,
// adjust_stock's "productId", "delta", "reason", "note" and "employeeId" line up with product_id,
// delta, reason, note and employee_id. Changing a signature means changing its names to match.
std::vector<Command> inventory_commands() {
  using namespace commands;
  return {
      command("list_products", &list_products, "query", "lowStockOnly", "includeArchived",
              "category"),
      command("get_product", &get_product, "id"),
      command("list_product_categories", &list_product_categories),
      command("create_product", &create_product, "input"),
      command("update_product", &update_product, "id", "input"),
      command("set_product_archived", &set_product_archived, "id", "archived"),
      command("adjust_stock", &adjust_stock, "productId", "delta", "reason", "note", "employeeId"),
      command("low_stock_count", &low_stock_count),
      command("list_suppliers", &list_suppliers),
      command("create_supplier", &create_supplier, "input"),
      command("update_supplier", &update_supplier, "id", "input"),
      command("delete_supplier", &delete_supplier, "id"),
      command("list_purchase_orders", &list_purchase_orders, "status"),
      command("get_purchase_order", &get_purchase_order, "id"),
      command("create_purchase_order", &create_purchase_order, "po"),
      command("update_purchase_order", &update_purchase_order, "id", "po"),
      command("set_purchase_order_status", &set_purchase_order_status, "id", "status"),
      command("cancel_purchase_order", &cancel_purchase_order, "id"),
      command("delete_purchase_order", &delete_purchase_order, "id"),
      command("receive_purchase_order", &receive_purchase_order, "id", "employeeId"),
      command("receive_purchase_order_items", &receive_purchase_order_items, "id", "lines",
              "employeeId"),
  };
}

}  // namespace corvane
