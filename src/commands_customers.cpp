// The commands of customers, item types, assets and trade presets.
#include "assets.hpp"
#include "audit.hpp"
#include "commands.hpp"
#include "customers.hpp"
#include "presets.hpp"
#include "text.hpp"

namespace corvane {
namespace commands {
namespace {

// The permission area checked by each customer and asset command here; item-type settings use the
// owner check instead, and list_asset_types has no check.
constexpr const char* kArea = "customers";

// ---- customers

Result<std::vector<Customer>> list_customers(AppState& s, std::optional<std::string> query) {
  // The area is checked before any query, so a caller without it gets that error and the database
  // is not read.
  TRY(s.session.require_area(kArea));
  // A missing "query" key arrives as none rather than failing the argument decoding.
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
  // Deleting also needs the "delete" action on top of the area, and the audit entry is written
  // only after the removal succeeded.
  TRY(s.session.require_action("delete"));
  TRY(customers::remove(s.database(), id));
  audit::record(s, "delete_customer", "customer", id, "");
  return {};
}

Result<void> merge_customers(AppState& s, int64_t target_id, int64_t source_id) {
  TRY(s.session.require_area(kArea));
  // Merging needs the same "delete" action as deletion.
  TRY(s.session.require_action("delete"));
  // Equal ids are refused before the database is touched; targetId 7 with sourceId 7 fails here.
  if (target_id == source_id) return fail("Choose two different customers to merge.");
  TRY(customers::merge(s.database(), target_id, source_id));
  // The entry is recorded against the target; source 12 and target 7 give the detail "merged #12
  // into #7".
  audit::record(s, "merge_customers", "customer", target_id,
                "merged #" + std::to_string(source_id) + " into #" + std::to_string(target_id));
  return {};
}

// ---- item types and fields: the owner's settings, with no first-run exception

Result<std::vector<AssetType>> list_asset_types(AppState& s) {
  // Unlike every other item-type command, this one checks nothing, so it answers even with nobody
  // signed in.
  return assets::list_types(s.database());
}

Result<std::vector<AssetTypeAdmin>> list_asset_types_admin(AppState& s) {
  // A plain owner check: with no first-run exception, nobody can pass it before an owner is signed
  // in.
  TRY(require_owner(s.session));
  return assets::list_types_admin(s.database());
}

// The label is passed on as sent; unlike rename, this command does no trimming or empty check of
// its own.
Result<int64_t> create_asset_type(AppState& s, std::string label) {
  TRY(require_owner(s.session));
  return assets::create_type(s.database(), label);
}

Result<void> rename_asset_type(AppState& s, int64_t id, std::string label) {
  TRY(require_owner(s.session));
  // assets::rename_type expects a trimmed, non-empty label: "  Laptop " is stored as "Laptop", and
  // "   " is refused below.
  std::string trimmed = text::trim(label);
  if (trimmed.empty()) return fail("Item type name can't be empty.");
  return assets::rename_type(s.database(), id, trimmed);
}

Result<void> set_asset_type_active(AppState& s, int64_t id, bool active) {
  TRY(require_owner(s.session));
  return assets::set_type_active(s.database(), id, active);
}

Result<void> delete_asset_type(AppState& s, int64_t id) {
  TRY(require_owner(s.session));
  return assets::delete_type(s.database(), id);
}

// A missing "options" key decodes to none; assets::normalize_options keeps choices only for
// "select", which needs a non-empty JSON array.
Result<int64_t> add_asset_field(AppState& s, int64_t asset_type_id, std::string label,
                                std::string field_type, std::optional<json> options,
                                bool required) {
  TRY(require_owner(s.session));
  return assets::add_field(s.database(), asset_type_id, label, field_type, options, required);
}

Result<void> update_asset_field(AppState& s, int64_t id, std::string label,
                                std::string field_type, std::optional<json> options,
                                bool required) {
  TRY(require_owner(s.session));
  return assets::update_field(s.database(), id, label, field_type, options, required);
}

Result<void> delete_asset_field(AppState& s, int64_t id) {
  TRY(require_owner(s.session));
  return assets::delete_field(s.database(), id);
}

// ---- assets

Result<int64_t> create_asset(AppState& s, AssetInput input) {
  // Assets need only the customers area, not the owner, although their types and fields are owner
  // settings.
  TRY(s.session.require_area(kArea));
  return assets::create(s.database(), input);
}

Result<std::optional<Asset>> get_asset(AppState& s, int64_t id) {
  TRY(s.session.require_area(kArea));
  // assets::get gives none both for a missing asset and for a failed lookup, so the page gets an
  // empty answer rather than an error in either case.
  return assets::get(s.database(), id);
}

Result<std::vector<Asset>> list_customer_assets(AppState& s, int64_t customer_id) {
  TRY(s.session.require_area(kArea));
  return assets::list_for_customer(s.database(), customer_id);
}

// ---- trade presets: the setup wizard seeds before the first employee exists

Result<void> seed_trade_preset(AppState& s, std::string preset) {
  // Passes for a signed-in owner, or for anybody while the employee count is zero.
  TRY(require_owner_or_first_run(s));
  return presets::seed_trade(s.database(), preset);
}

}  // namespace
}  // namespace commands

// Keys are the page's camelCase names in parameter order; merge_customers reads "targetId" then
// "sourceId", so swapping them here would merge in the wrong direction.
std::vector<Command> customer_commands() {
  using namespace commands;
  return {
      command("list_customers", &list_customers, "query"),
      command("get_customer", &get_customer, "id"),
      command("create_customer", &create_customer, "input"),
      command("update_customer", &update_customer, "id", "input"),
      command("delete_customer", &delete_customer, "id"),
      command("merge_customers", &merge_customers, "targetId", "sourceId"),
      command("list_asset_types", &list_asset_types),
      command("list_asset_types_admin", &list_asset_types_admin),
      command("create_asset_type", &create_asset_type, "label"),
      command("rename_asset_type", &rename_asset_type, "id", "label"),
      command("set_asset_type_active", &set_asset_type_active, "id", "active"),
      command("delete_asset_type", &delete_asset_type, "id"),
      command("add_asset_field", &add_asset_field, "assetTypeId", "label", "fieldType", "options",
              "required"),
      command("update_asset_field", &update_asset_field, "id", "label", "fieldType", "options",
              "required"),
      command("delete_asset_field", &delete_asset_field, "id"),
      command("create_asset", &create_asset, "input"),
      command("get_asset", &get_asset, "id"),
      command("list_customer_assets", &list_customer_assets, "customerId"),
      command("seed_trade_preset", &seed_trade_preset, "preset"),
  };
}

}  // namespace corvane
