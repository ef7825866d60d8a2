#pragma once
// The audit log: a business record of sensitive changes.
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"

namespace corvane {

struct AuditEntry {
  int64_t id = 0;
  std::string at;
  std::optional<std::string> actor_name;
  std::string action;
  std::optional<std::string> entity;
  std::optional<std::string> entity_id;
  std::optional<std::string> detail;
};
void to_json(ojson& j, const AuditEntry& e);

namespace audit {

// Best effort: called after the change succeeded; a failure is dropped.
void record(Db& db, const Session& session, std::string_view action, std::string_view entity,
            std::optional<int64_t> entity_id, std::string_view detail);
inline void record(AppState& s, std::string_view action, std::string_view entity,
                   std::optional<int64_t> entity_id, std::string_view detail) {
  record(s.database(), s.session, action, entity, entity_id, detail);
}
Result<std::vector<AuditEntry>> list(Db& db, int64_t limit);

}  // namespace audit
}  // namespace corvane
