// Line-item suggestions from earlier sales, quotes and invoices.
#include "suggestions.hpp"

#include <unicode/ucasemap.h>

#include <memory>
#include <unordered_set>

namespace corvane {

using codec::Members;

// Writes the three fields in their declared order.
void to_json(ojson& j, const LineSuggestion& s) {
  Members(j, 3)
      .add("description", s.description)
      .add("unit_price", s.unit_price)
      .add("taxable", s.taxable);
}

namespace suggestions {

std::string fold_case(std::string_view s) {
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: the same folding whatever the machine's language.
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status),
                                                           &ucasemap_close);
  if (U_FAILURE(status)) return std::string(s);
  // Starts with a few spare bytes. If lower-casing needs more, ICU reports overflow with the
  // needed length, the buffer grows to that length and the second attempt fits. Any other error,
  // or overflow twice, returns the input unchanged.
  std::string out(s.size() + 8, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    int32_t n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()),
                                     s.data(), static_cast<int32_t>(s.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(n));
      continue;
    }
    if (U_FAILURE(status)) return std::string(s);
    out.resize(static_cast<size_t>(n));
    return out;
  }
  return std::string(s);
}

Result<std::vector<LineSuggestion>> line_items(Db& db, const std::string& query, int64_t limit) {
  // % and _ in the query keep their wildcard meaning: the pattern only ever reaches LIKE.
  std::string pattern = "%" + query + "%";
  return db.with([&](Conn& c) -> Result<std::vector<LineSuggestion>> {
    std::vector<LineSuggestion> out;
    // A limit of zero or less returns an empty list without running the query.
    if (limit <= 0) return out;
    std::unordered_set<std::string> seen;
    TRY_ASSIGN(Stmt st, c.prepare(sql::kLines));
    TRY(st.bind_all(query, pattern));
    for (;;) {
      TRY_ASSIGN(bool more, st.step());
      if (!more) break;
      Row r = st.row();
      std::string description = r.text(0);
      // Rows arrive newest first, so the first row of each case-folded description wins and
      // carries the most recent price and taxable flag; later duplicates are skipped.
      if (!seen.insert(fold_case(description)).second) continue;
      out.push_back({std::move(description), r.f64(1), r.flag(2)});
      if (static_cast<int64_t>(out.size()) >= limit) break;
    }
    return out;
  });
}

}  // namespace suggestions
}  // namespace corvane
