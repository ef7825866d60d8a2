// Item types and their custom field definitions.
#include <array>

#include "assets.hpp"
#include "text.hpp"

namespace corvane {

// options goes through codec::encode; a field without choices carries no options, which encodes as
// null.
void to_json(ojson& j, const FieldDef& f) {
  j = ojson{{"key", f.key},
            {"label", f.label},
            {"field_type", f.field_type},
            {"options", codec::encode(f.options)},
            {"required", f.required}};
}

void to_json(ojson& j, const FieldDefAdmin& f) {
  j = ojson{{"id", f.id}};
  ojson def = f.def;
  // The definition's members are copied after id, so the admin object is flat: id together with
  // key, label, field_type, options and required.
  for (auto it = def.begin(); it != def.end(); ++it) j[it.key()] = it.value();
}

void to_json(ojson& j, const AssetType& t) {
  j = ojson{{"id", t.id}, {"key", t.key}, {"label", t.label}, {"fields", codec::encode(t.fields)}};
}

void to_json(ojson& j, const AssetTypeAdmin& t) {
  j = ojson{{"id", t.id},         {"key", t.key},
            {"label", t.label},   {"active", t.active},
            {"in_use", t.in_use}, {"fields", codec::encode(t.fields)}};
}

namespace assets {
namespace {

// The only types check_field accepts; only "select" stores choices.
constexpr std::array<std::string_view, 5> kFieldTypes{"text", "number", "date", "select",
                                                      "sensitive"};

// Reads the first column as an integer; used for COUNT, for the next sort position and, through
// exists, for SELECT 1 probes.
const auto count_of = [](const Row& r) { return r.i64(0); };

template <class... P>
Result<bool> exists(Conn& c, std::string_view sql, const P&... params) {
  TRY_ASSIGN(auto row, c.query_opt(sql, count_of, params...));
  // True when the query returns a row at all; the value in it is ignored.
  return row.has_value();
}

FieldDef row_to_field(const Row& r, int from) {
  // Reads five columns starting at from: key, label, field_type, options (NULL becomes JSON null)
  // and required (any non-zero value is true); from is 0 in list_types and 1 in the admin list,
  // where id comes first.
  return FieldDef{r.text(from), r.text(from + 1), r.text(from + 2),
                  parse_stored(r.opt_text(from + 3)), r.i64(from + 4) != 0};
}

// Checks shared by adding and updating a field, in the order the user sees them; gives the
// trimmed label and the choices to store.
struct CheckedField {
  std::string label;
  std::optional<std::string> options;
};
Result<CheckedField> check_field(std::string_view label, std::string_view field_type,
                                 const std::optional<json>& options) {
  CheckedField out;
  out.label = text::trim(label);
  // The label is checked after trimming, so a label of only spaces is refused before the type is
  // looked at.
  if (out.label.empty()) return fail("Field name can't be empty.");
  bool known = false;
  for (auto t : kFieldTypes) known = known || t == field_type;
  if (!known) return fail("Unknown field type '" + std::string(field_type) + "'.");
  // A non-select field stores no options even when some were sent; a select field needs a
  // non-empty array.
  TRY_ASSIGN(out.options, normalize_options(field_type, options));
  return out;
}

}  // namespace

Result<std::vector<AssetType>> list_types(Db& db) {
  return db.with([&](Conn& c) -> Result<std::vector<AssetType>> {
    // Only active types are listed, by sort_order and then by label.
    TRY_ASSIGN(auto types,
               c.query("SELECT id, key, label FROM asset_types WHERE active = 1 "
                       "ORDER BY sort_order, label",
                       [](const Row& r) { return AssetType{r.i64(0), r.text(1), r.text(2), {}}; }));
    for (auto& t : types) {
      // One field query runs per type, each in the same Db lock hold as the type query.
      TRY_ASSIGN(t.fields,
                 c.query("SELECT key, label, field_type, options, required FROM "
                         "custom_field_defs WHERE asset_type_id = ?1 ORDER BY sort_order",
                         [](const Row& r) { return row_to_field(r, 0); }, t.id));
    }
    return types;
  });
}

Result<std::vector<AssetTypeAdmin>> list_types_admin(Db& db) {
  return db.with([&](Conn& c) -> Result<std::vector<AssetTypeAdmin>> {
    TRY_ASSIGN(auto types,
               c.query("SELECT id, key, label, active FROM asset_types ORDER BY sort_order, label",
                       [](const Row& r) {
                         return AssetTypeAdmin{r.i64(0), r.text(1), r.text(2), r.flag(3), 0, {}};
                       }));
    for (auto& t : types) {
      // Counts every assets row with this type, with no deleted_at filter.
      TRY_ASSIGN(t.in_use,
                 c.query_one("SELECT COUNT(*) FROM assets WHERE asset_type_id = ?1", count_of, t.id));
      TRY_ASSIGN(t.fields,
                 c.query("SELECT id, key, label, field_type, options, required FROM "
                         "custom_field_defs WHERE asset_type_id = ?1 ORDER BY sort_order",
                         [](const Row& r) { return FieldDefAdmin{r.i64(0), row_to_field(r, 1)}; },
                         t.id));
    }
    return types;
  });
}

Result<int64_t> create_type(Db& db, std::string_view label) {
  std::string trimmed = text::trim(label);
  if (trimmed.empty()) return fail("Item type name can't be empty.");
  return db.with([&](Conn& c) -> Result<int64_t> {
    // For example, "Phone" gives the key "phone"; if that is taken, dedupe_key tries "phone_2",
    // then "phone_3", and so on.
    TRY_ASSIGN(std::string key, dedupe_key(slugify(trimmed), [&](const std::string& k) {
                 return exists(c, "SELECT 1 FROM asset_types WHERE key = ?1", k);
               }));
    // One past the highest sort_order puts the new type last; COALESCE gives 0 for an empty table.
    TRY_ASSIGN(int64_t pos, c.query_one("SELECT COALESCE(MAX(sort_order) + 1, 0) FROM asset_types",
                                        count_of));
    TRY(c.exec("INSERT INTO asset_types (key, label, sort_order, active) VALUES (?1, ?2, ?3, 1)",
               key, trimmed, pos));
    return c.last_insert_id();
  });
}

Status rename_type(Db& db, int64_t id, std::string_view label) {
  return db.with([&](Conn& c) -> Status {
    // Only the label changes; the key stays as it was.
    TRY(c.exec("UPDATE asset_types SET label = ?1 WHERE id = ?2", label, id));
    return {};
  });
}

Status set_type_active(Db& db, int64_t id, bool active) {
  return db.with([&](Conn& c) -> Status {
    if (!active) {
      // Deactivating is refused when no other type is active; activating skips this check.
      TRY_ASSIGN(int64_t others,
                 c.query_one("SELECT COUNT(*) FROM asset_types WHERE active = 1 AND id != ?1",
                             count_of, id));
      if (others == 0) return fail("You need at least one active item type.");
    }
    TRY(c.exec("UPDATE asset_types SET active = ?1 WHERE id = ?2", active, id));
    return {};
  });
}

Status delete_type(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    TRY_ASSIGN(int64_t used,
               c.query_one("SELECT COUNT(*) FROM assets WHERE asset_type_id = ?1", count_of, id));
    // Any assets row with this type blocks the delete, with the count shown in the message.
    if (used >= 1)
      return fail("This item type is used by " + std::to_string(used) +
                  " item(s), so it can't be deleted. Deactivate it instead to hide it from new "
                  "repairs while keeping history.");
    TRY_ASSIGN(int64_t total, c.query_one("SELECT COUNT(*) FROM asset_types", count_of));
    // A table with only one type keeps it, so at least one type always remains.
    if (total < 2) return fail("You need at least one item type.");
    TRY(c.exec("DELETE FROM asset_types WHERE id = ?1", id));
    return {};
  });
}

Result<int64_t> add_field(Db& db, int64_t asset_type_id, std::string_view label,
                          std::string_view field_type, const std::optional<json>& options,
                          bool required) {
  TRY_ASSIGN(CheckedField f, check_field(label, field_type, options));
  return db.with([&](Conn& c) -> Result<int64_t> {
    TRY_ASSIGN(std::string key, dedupe_key(slugify(f.label), [&](const std::string& k) {
                 // Field keys need only be unique within one item type, so the same key may appear
                 // under different types.
                 return exists(c,
                               "SELECT 1 FROM custom_field_defs WHERE asset_type_id = ?1 AND "
                               "key = ?2",
                               asset_type_id, k);
               }));
    // Sort positions are counted per type, so the first field of each type gets 0.
    TRY_ASSIGN(int64_t pos,
               c.query_one("SELECT COALESCE(MAX(sort_order) + 1, 0) FROM custom_field_defs "
                           "WHERE asset_type_id = ?1",
                           count_of, asset_type_id));
    TRY(c.exec("INSERT INTO custom_field_defs (asset_type_id, key, label, field_type, options, "
               "required, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
               asset_type_id, key, f.label, field_type, f.options, required, pos));
    return c.last_insert_id();
  });
}

Status update_field(Db& db, int64_t id, std::string_view label, std::string_view field_type,
                    const std::optional<json>& options, bool required) {
  TRY_ASSIGN(CheckedField f, check_field(label, field_type, options));
  return db.with([&](Conn& c) -> Status {
    // The key is left unchanged; the label, type and options are checked exactly as in add_field.
    TRY(c.exec("UPDATE custom_field_defs SET label = ?1, field_type = ?2, options = ?3, "
               "required = ?4 WHERE id = ?5",
               f.label, field_type, f.options, required, id));
    return {};
  });
}

Status delete_field(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    // Removes only the definition.
    TRY(c.exec("DELETE FROM custom_field_defs WHERE id = ?1", id));
    return {};
  });
}

}  // namespace assets
}  // namespace corvane
