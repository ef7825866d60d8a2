#pragma once
// Pictures kept against a record (the ticket page's photos), stored inline as data-URL text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct Attachment {
  int64_t id = 0;
  std::string data;
  std::optional<std::string> caption;
  std::string created_at;
};
void to_json(ojson& j, const Attachment& a);

namespace attachments {

Result<int64_t> add(Db& db, const std::string& entity_type, int64_t entity_id,
                    const std::string& data, const std::optional<std::string>& caption);
Result<std::vector<Attachment>> list(Db& db, const std::string& entity_type, int64_t entity_id);
Status remove(Db& db, int64_t id);  // soft delete

}  // namespace attachments
}  // namespace corvane
