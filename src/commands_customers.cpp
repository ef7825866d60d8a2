// The commands of customers, item types, assets and trade presets.
#include "audit.hpp"
#include "commands.hpp"
#include "customers.hpp"

namespace corvane {
namespace commands {
namespace {

constexpr const char* kArea = "customers";

// ---- customers

Result<std::vector<Customer>> list_customers(AppState& s, std::optional<std::string> query) {
  TRY(s.session.require_area(kArea));
  return customers::list(s.database(), query);
}

Result<std::optional<Customer>> get_customer(AppState& s, int64_t id) {
  TRY(s.session.require_area(kArea));
  return customers::get(s.database(), id);
}

Result<int64_t> create_customer(AppState& s, CustomerInput input) {
  TRY(s.session.require_area(kArea));
  return customers::create(s.database(), input);
}

Result<void> update_customer(AppState& s, int64_t id, CustomerInput input) {
  TRY(s.session.require_area(kArea));
  return customers::update(s.database(), id, input);
}

Result<void> delete_customer(AppState& s, int64_t id) {
  TRY(s.session.require_area(kArea));
  TRY(s.session.require_action("delete"));
  TRY(customers::remove(s.database(), id));
  audit::record(s, "delete_customer", "customer", id, "");
  return {};
}

Result<void> merge_customers(AppState& s, int64_t target_id, int64_t source_id) {
  TRY(s.session.require_area(kArea));
  TRY(s.session.require_action("delete"));
  if (target_id == source_id) return fail("Choose two different customers to merge.");
  TRY(customers::merge(s.database(), target_id, source_id));
  audit::record(s, "merge_customers", "customer", target_id,
                "merged #" + std::to_string(source_id) + " into #" + std::to_string(target_id));
  return {};
}

}  // namespace
}  // namespace commands

std::vector<Command> customer_commands() {
  using namespace commands;
  return {
      command("list_customers", &list_customers, "query"),
      command("get_customer", &get_customer, "id"),
      command("create_customer", &create_customer, "input"),
      command("update_customer", &update_customer, "id", "input"),
      command("delete_customer", &delete_customer, "id"),
      command("merge_customers", &merge_customers, "targetId", "sourceId"),
  };
}

}  // namespace corvane
