#pragma once
// Earlier line descriptions with their last price, offered while a free line is typed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct LineSuggestion {
  std::string description;
  double unit_price = 0;
  bool taxable = false;
};
void to_json(ojson& j, const LineSuggestion& s);

namespace suggestions {

// Each distinct description (ignoring case) once, as on its most recent use among the 400
// newest matching lines of live sales and documents; at most `limit`.
Result<std::vector<LineSuggestion>> line_items(Db& db, const std::string& query, int64_t limit);

// Full Unicode lower-casing of UTF-8 text (Ä and ä are one); invalid bytes are kept as sent.
std::string fold_case(std::string_view s);

namespace sql {
// Shared with the benchmark. ?1 the query, ?2 the LIKE pattern.
inline constexpr const char* kLines =
    "SELECT i.description, i.unit_price, i.taxable, s.created_at "
    "FROM sales s JOIN sale_items i ON i.sale_id = s.id "
    "WHERE s.deleted_at IS NULL AND (?1 = '' OR i.description LIKE ?2) "
    "UNION ALL "
    "SELECT i.description, i.unit_price, i.taxable, d.created_at "
    "FROM documents d JOIN document_items i ON i.document_id = d.id "
    "WHERE d.deleted_at IS NULL AND (?1 = '' OR i.description LIKE ?2) "
    "ORDER BY 4 DESC LIMIT 400";
}  // namespace sql

}  // namespace suggestions
}  // namespace corvane
