/*
 * Writes and reads the audit log. record reads the actor's id from the session, then under the
 * database lock looks up that employee's name and inserts one row stamped with local time,
 * ignoring any failure. list returns the newest rows first, at most limit of them, and to_json
 * encodes the optional columns through codec::encode.
 */
#include "audit.hpp"

namespace corvane {

void to_json(ojson& j, const AuditEntry& e) {
  j = ojson{{"id", e.id},
            {"at", e.at},
            {"actor_name", codec::encode(e.actor_name)},
            {"action", e.action},
            {"entity", codec::encode(e.entity)},
            {"entity_id", codec::encode(e.entity_id)},
            {"detail", codec::encode(e.detail)}};
}

namespace audit {

void record(Db& db, const Session& session, std::string_view action, std::string_view entity,
            std::optional<int64_t> entity_id, std::string_view detail) {
  // The session lock is taken and released before the database lock.
  std::optional<int64_t> actor = session.current_id();
  std::optional<std::string> id_text;
  if (entity_id) id_text = std::to_string(*entity_id);
  db.with([&](Conn& c) {
    std::optional<std::string> name;
    if (actor) {
      // A failed lookup or no matching employee leaves the name null, and the row is still written
      // with just the id.
      auto r = c.query_opt("SELECT name FROM employees WHERE id = ?1",
                           [](const Row& row) { return row.text(0); }, *actor);
      if (r && *r) name = **r;
    }
    (void)c.exec(
        "INSERT INTO audit_log (employee_id, actor_name, action, entity, entity_id, detail, "
        "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, datetime('now', 'localtime'))",
        actor, name, action, entity, id_text, detail);
  });
}

// Ordered by id rather than time, so entries made within the same second still come back newest
// first.
Result<std::vector<AuditEntry>> list(Db& db, int64_t limit) {
  return db.with([&](Conn& c) {
    return c.query(
        "SELECT id, created_at, actor_name, action, entity, entity_id, detail "
        "FROM audit_log ORDER BY id DESC LIMIT ?1",
        [](const Row& r) {
          return AuditEntry{r.i64(0),       r.text(1),      r.opt_text(2), r.text(3),
                            r.opt_text(4), r.opt_text(5), r.opt_text(6)};
        },
        limit);
  });
}

}  // namespace audit
}  // namespace corvane
