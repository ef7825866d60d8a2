/*
 * Holds a fixed table of trade presets, each a list of item types with their custom fields, and
 * `seed_trade` writes the chosen preset's types and fields into `asset_types` and
 * `custom_field_defs`. `choose` maps the requested key to a table entry and falls back to the
 * generic preset; `opt` turns a null options pointer into no value for binding. The seeding runs
 * in one transaction and only while `asset_types` has no rows. Sort orders count from 0 in the
 * order of the table.
 */
#include "presets.hpp"

#include <optional>
#include <string>
#include <vector>

namespace corvane::presets {
namespace {

struct PresetField {
  const char* key;
  const char* label;
  // The table uses "text", "select", "number" and "sensitive"; only the "select" fields carry
  // options.
  const char* field_type;
  // When present it is a JSON array text, stored as given.
  const char* options;  // stored choices of a select field, else null
};
// One item type; `key` and `label` go into `asset_types`, and its fields are written in vector
// order.
struct PresetType {
  const char* key;
  const char* label;
  std::vector<PresetField> fields;
};
// `key` is matched against the trade asked for; a preset may hold several types, as "computer"
// holds a laptop and a phone type.
struct Preset {
  const char* key;
  std::vector<PresetType> types;
};

// `choose` returns the first entry with a matching key, so a duplicated key would leave the later
// entry unreachable.
const Preset kPresets[] = {
    {"watch",
     {{"watch",
       "Watch / Clock",
       {{"brand", "Brand", "text", nullptr},
        {"model", "Model", "text", nullptr},
        {"serial_number", "Serial number", "text", nullptr},
        {"movement", "Movement", "select", R"(["Quartz","Automatic","Manual"])"}}}}},
    {"appliance",
     {{"appliance",
       "Appliance",
       {{"brand", "Brand", "text", nullptr},
        {"model", "Model", "text", nullptr},
        {"kind", "Type", "text", nullptr},
        {"serial_number", "Serial number", "text", nullptr}}}}},
    {"footwear",
     {{"footwear",
       "Shoes / Boots",
       {{"brand", "Brand", "text", nullptr},
        {"kind", "Type", "select", R"(["Shoes","Boots","Sandals","Heels","Sneakers"])"},
        {"color", "Color", "text", nullptr},
        {"size", "Size", "text", nullptr},
        {"material", "Material", "text", nullptr}}}}},
    {"motorcycle",
     {{"motorcycle",
       "Motorcycle / Vehicle",
       {{"make", "Make", "text", nullptr},
        {"model", "Model", "text", nullptr},
        {"year", "Year", "number", nullptr},
        {"plate", "License plate", "text", nullptr},
        {"vin", "VIN", "text", nullptr},
        {"odometer", "Odometer", "number", nullptr}}}}},
    {"computer",
     {{"laptop",
       "Laptop / Desktop",
       {{"make", "Make", "text", nullptr},
        {"model", "Model", "text", nullptr},
        {"serial_number", "Serial number", "text", nullptr},
        {"passcode", "Password / PIN", "sensitive", nullptr},
        {"condition", "Condition on intake", "text", nullptr}}},
      {"phone",
       "Phone / Tablet",
       {{"make", "Make", "text", nullptr},
        {"model", "Model", "text", nullptr},
        {"imei", "IMEI / Serial", "text", nullptr},
        {"passcode", "Passcode", "sensitive", nullptr},
        {"condition", "Condition on intake", "text", nullptr}}}}},
};

// Any other trade, the wizard's "generic" included.
const Preset kGeneric{"",
                      {{"item",
                        "Item",
                        {{"brand", "Brand", "text", nullptr},
                         {"model", "Model", "text", nullptr},
                         {"identifier", "Serial / ID", "text", nullptr},
                         {"condition", "Condition on intake", "text", nullptr}}}}};

// Exact, case-sensitive comparison: "Watch" or any key not in `kPresets` gets `kGeneric`.
const Preset& choose(std::string_view key) {
  for (const auto& p : kPresets)
    if (key == p.key) return p;
  return kGeneric;
}

// Lets a null options pointer bind as no value rather than building a string from null.
std::optional<std::string> opt(const char* s) {
  if (!s) return std::nullopt;
  return std::string(s);
}

}  // namespace

Status seed_trade(Db& db, std::string_view preset) {
  return db.with([&](Conn& c) -> Status {
    // One transaction: seeding is skipped once any item type exists, so a preset left half
    // written could never be completed.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // Counts every row, so the types of any trade, or ones the user made, block seeding.
    TRY_ASSIGN(int64_t existing, c.query_one("SELECT COUNT(*) FROM asset_types",
                                             [](const Row& r) { return r.i64(0); }));
    // Returns success without writing, so calling this again after a first seeding is harmless.
    if (existing >= 1) return {};
    // For "computer" the laptop type gets sort order 0 and the phone type 1.
    int64_t pos = 0;
    for (const auto& type : choose(preset).types) {
      TRY(c.exec("INSERT INTO asset_types (key, label, sort_order) VALUES (?1, ?2, ?3)", type.key,
                 type.label, pos++));
      // Read right after the insert, so the fields below attach to this type and not to an earlier
      // one.
      int64_t type_id = c.last_insert_id();
      // Restarts at 0 for each type, so field orders are per type.
      int64_t field_pos = 0;
      for (const auto& f : type.fields) {
        // Every seeded field is written as not required.
        TRY(c.exec("INSERT INTO custom_field_defs (asset_type_id, key, label, field_type, "
                   "options, required, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                   type_id, f.key, f.label, f.field_type, opt(f.options), int64_t{0},
                   field_pos++));
      }
    }
    // Only reached when every insert succeeded.
    return tx.commit();
  });
}

}  // namespace corvane::presets
