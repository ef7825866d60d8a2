#pragma once
// Item types with their custom field definitions, and the customers' items (assets) that
// carry the values of those fields.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct FieldDef {
  std::string key;
  std::string label;
  std::string field_type;
  json options;  // the stored choices, null when there are none or they do not parse
  bool required = false;
};
void to_json(ojson& j, const FieldDef& f);

struct FieldDefAdmin {
  int64_t id = 0;
  FieldDef def;
};
void to_json(ojson& j, const FieldDefAdmin& f);

struct AssetType {
  int64_t id = 0;
  std::string key;
  std::string label;
  std::vector<FieldDef> fields;
};
void to_json(ojson& j, const AssetType& t);

struct AssetTypeAdmin {
  int64_t id = 0;
  std::string key;
  std::string label;
  bool active = true;
  int64_t in_use = 0;  // asset rows of this type, soft-deleted ones included
  std::vector<FieldDefAdmin> fields;
};
void to_json(ojson& j, const AssetTypeAdmin& t);

struct Asset {
  int64_t id = 0;
  int64_t customer_id = 0;
  std::optional<int64_t> asset_type_id;
  std::optional<std::string> asset_type_label;
  std::string name;
  json fields;  // the stored text parsed, null when it is not JSON
};
void to_json(ojson& j, const Asset& a);

struct AssetInput {
  int64_t customer_id = 0;
  std::optional<int64_t> asset_type_id;
  std::string name;
  json fields;  // any value; null stores an empty object
};
void decode_into(const json& j, AssetInput& in);

namespace assets {

// ---- keys and choices (asset_keys.cpp)

// Machine name from a label: trimmed, lower-cased, ASCII letters and digits kept, every run
// of other characters one "_", no "_" at either end; "type" when nothing is left.
std::string slugify(std::string_view label);
// `base` when it is free, else base_2, base_3, … (the first free one).
Result<std::string> dedupe_key(const std::string& base,
                               const std::function<Result<bool>(const std::string&)>& taken);
// The text stored as a field's choices: none unless the type is "select", which needs a
// non-empty JSON array.
Result<std::optional<std::string>> normalize_options(std::string_view field_type,
                                                     const std::optional<json>& options);
// Compact JSON text, object members by name, non-ASCII written as UTF-8.
Result<std::string> stored_text(const json& v);
// Stored JSON text parsed (codec::parse_stored), or null when there is none.
json parse_stored(const std::optional<std::string>& text);

// ---- item types and fields (asset_types.cpp)

Result<std::vector<AssetType>> list_types(Db& db);
Result<std::vector<AssetTypeAdmin>> list_types_admin(Db& db);
Result<int64_t> create_type(Db& db, std::string_view label);
// `label` is already trimmed and not empty.
Status rename_type(Db& db, int64_t id, std::string_view label);
Status set_type_active(Db& db, int64_t id, bool active);
Status delete_type(Db& db, int64_t id);
Result<int64_t> add_field(Db& db, int64_t asset_type_id, std::string_view label,
                          std::string_view field_type, const std::optional<json>& options,
                          bool required);
Status update_field(Db& db, int64_t id, std::string_view label, std::string_view field_type,
                    const std::optional<json>& options, bool required);
Status delete_field(Db& db, int64_t id);

// ---- assets (assets.cpp)

// Columns: id, customer_id, asset_type_id, name, fields text, the type's label.
Asset row_to_asset(const Row& r);
Result<int64_t> create(Db& db, const AssetInput& in);
// A live asset, or none (also when the lookup itself fails).
std::optional<Asset> get(Db& db, int64_t id);
Result<std::vector<Asset>> list_for_customer(Db& db, int64_t customer_id);

}  // namespace assets
}  // namespace corvane
