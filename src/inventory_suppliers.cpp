// Suppliers: stored as sent, deleted softly. Products and purchase orders keep pointing at a
// deleted supplier and keep showing its name.
#include "inventory.hpp"
#include "record_codec.hpp"

namespace corvane {

// Encodes and decodes suppliers and runs their statements, each inside one db.with call on a
// single connection. The list shows only rows without deleted_at, sorted by name. Delete only
// stamps deleted_at, so the row stays and the product select's LEFT JOIN still finds its name. The
// input is decoded with req throughout, so only a missing name fails; phone, email and notes are
// optional and become none when absent.
void to_json(ojson& j, const Supplier& s) {
  codec::Members(j, 5)
      .add("id", s.id)
      .add("name", s.name)
      .add("phone", s.phone)
      .add("email", s.email)
      .add("notes", s.notes);
}

void decode_into(const json& j, SupplierInput& in) {
  json o = codec::members_by_name(j, {"name", "phone", "email", "notes"}, "struct SupplierInput");
  codec::Fields f(o, "struct SupplierInput");
  f.req("name", in.name);
  f.req("phone", in.phone);
  f.req("email", in.email);
  f.req("notes", in.notes);
}

namespace inventory {

Result<std::vector<Supplier>> list_suppliers(Db& db) {
  return db.with([](Conn& c) {
    return c.query(
        "SELECT id, name, phone, email, notes FROM suppliers WHERE deleted_at IS NULL "
        "ORDER BY name",
        [](const Row& r) {
          return Supplier{r.i64(0), r.text(1), r.opt_text(2), r.opt_text(3), r.opt_text(4)};
        });
  });
}

Result<int64_t> create_supplier(Db& db, const SupplierInput& in) {
  return db.with([&](Conn& c) -> Result<int64_t> {
    TRY(c.exec("INSERT INTO suppliers (name, phone, email, notes) VALUES (?1, ?2, ?3, ?4)", in.name,
               in.phone, in.email, in.notes));
    // Read on the same connection as the insert, so it is this insert's rowid.
    return c.last_insert_id();
  });
}

Status update_supplier(Db& db, int64_t id, const SupplierInput& in) {
  return db.with([&](Conn& c) -> Status {
    TRY(c.exec("UPDATE suppliers SET name = ?2, phone = ?3, email = ?4, notes = ?5 WHERE id = ?1",
               id, in.name, in.phone, in.email, in.notes));
    return {};
  });
}

Status delete_supplier(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    // The list query filters on deleted_at, so the supplier drops out of it but remains for joins.
    TRY(c.exec("UPDATE suppliers SET deleted_at = datetime('now') WHERE id = ?1", id));
    return {};
  });
}

}  // namespace inventory
}  // namespace corvane
