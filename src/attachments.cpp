#include "attachments.hpp"

namespace corvane {

void to_json(ojson& j, const Attachment& a) {
  j = ojson{{"id", a.id},
            {"data", a.data},
            {"caption", codec::encode(a.caption)},
            {"created_at", a.created_at}};
}

namespace attachments {

Result<int64_t> add(Db& db, const std::string& entity_type, int64_t entity_id,
                    const std::string& data, const std::optional<std::string>& caption) {
  // The page shows the stored text as a picture's address; any other kind of address (a web
  // link, a script) would make it fetch from the network or run something when shown.
  if (!data.starts_with("data:image/")) return fail("Only pictures can be attached.");
  return db.with([&](Conn& c) -> Result<int64_t> {
    TRY(c.exec(
        "INSERT INTO attachments (entity_type, entity_id, data, caption) VALUES (?1, ?2, ?3, ?4)",
        entity_type, entity_id, data, caption));
    return c.last_insert_id();
  });
}

Result<std::vector<Attachment>> list(Db& db, const std::string& entity_type, int64_t entity_id) {
  return db.with([&](Conn& c) {
    return c.query(
        "SELECT id, data, caption, created_at FROM attachments "
        "WHERE entity_type = ?1 AND entity_id = ?2 AND deleted_at IS NULL ORDER BY id",
        [](const Row& r) {
          return Attachment{r.i64(0), r.text(1), r.opt_text(2), r.text(3)};
        },
        entity_type, entity_id);
  });
}

Status remove(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    TRY(c.exec("UPDATE attachments SET deleted_at = datetime('now') WHERE id = ?1", id));
    return {};
  });
}

}  // namespace attachments
}  // namespace corvane
