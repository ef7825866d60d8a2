// The customers' items.
#include "assets.hpp"

#include "record_codec.hpp"

namespace corvane {

void to_json(ojson& j, const Asset& a) {
  // The item type id and its label may be absent, so both go through codec::encode.
  j = ojson{{"id", a.id},
            {"customer_id", a.customer_id},
            {"asset_type_id", codec::encode(a.asset_type_id)},
            {"asset_type_label", codec::encode(a.asset_type_label)},
            {"name", a.name},
            {"fields", codec::encode(a.fields)}};
}

void decode_into(const json& j, AssetInput& in) {
  // Only these four members are read; customer_id, asset_type_id and name are required, while
  // fields is optional.
  json o = codec::members_by_name(j, {"customer_id", "asset_type_id", "name", "fields"},
                                  "struct AssetInput");
  codec::Fields f(o, "struct AssetInput");
  f.req("customer_id", in.customer_id);
  f.req("asset_type_id", in.asset_type_id);
  f.req("name", in.name);
  f.opt("fields", in.fields);
}

namespace assets {
namespace {

// The LEFT JOIN keeps an item whose type row is missing; its type label is then null.
constexpr const char* kSelect =
    "SELECT a.id, a.customer_id, a.asset_type_id, a.name, a.fields, t.label "
    "FROM assets a LEFT JOIN asset_types t ON t.id = a.asset_type_id";

}  // namespace

Asset row_to_asset(const Row& r) {
  // The label is column 5, the last one selected, and a NULL fields column becomes JSON null.
  return Asset{r.i64(0),  r.i64(1),  r.opt_i64(2), r.opt_text(5),
               r.text(3), parse_stored(r.opt_text(4))};
}

Result<int64_t> create(Db& db, const AssetInput& in) {
  // Null fields are stored as an empty JSON object rather than as NULL.
  std::string fields = "{}";
  if (!in.fields.is_null()) {
    TRY_ASSIGN(fields, stored_text(in.fields));
  }
  return db.with([&](Conn& c) -> Result<int64_t> {
    TRY(c.exec("INSERT INTO assets (customer_id, asset_type_id, name, fields) "
               "VALUES (?1, ?2, ?3, ?4)",
               in.customer_id, in.asset_type_id, in.name, fields));
    return c.last_insert_id();
  });
}

std::optional<Asset> get(Db& db, int64_t id) {
  // The statement is built once, on first call; soft-deleted items are never returned.
  static const std::string sql = std::string(kSelect) + " WHERE a.id = ?1 AND a.deleted_at IS NULL";
  auto r = db.with([&](Conn& c) { return c.query_opt(sql, row_to_asset, id); });
  // A query error and a missing row both give nullopt.
  if (!r) return std::nullopt;
  return *r;
}

Result<std::vector<Asset>> list_for_customer(Db& db, int64_t customer_id) {
  static const std::string sql =
      std::string(kSelect) + " WHERE a.customer_id = ?1 AND a.deleted_at IS NULL ORDER BY a.name";
  return db.with([&](Conn& c) { return c.query(sql, row_to_asset, customer_id); });
}

}  // namespace assets
}  // namespace corvane
