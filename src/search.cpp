/*
 * Looks up one LIKE pattern in each area and returns a flat list of navigation hits. global runs
 * each area's query through append, which prepares it, binds the pattern and limit, steps the rows
 * and lets a per-kind mapper turn each row into a hit or drop it. The area check runs before each
 * query; quotes and invoices share one query, so their mapper checks the area again per row. The
 * first database error ends the search and returns no hits.
 */
#include "search.hpp"

#include "json.hpp"
#include "text.hpp"

namespace corvane {

void to_json(ojson& j, const SearchHit& h) {
  codec::Members(j, 5)
      .add("kind", h.kind)
      .add("label", h.label)
      .add("sublabel", h.sublabel)
      .add("route", h.route)
      .add("area", h.area);
}

namespace search {
namespace {

// Runs one query and appends a hit per row; `map` gives none for a row to leave out.
template <class Map>
Status append(Conn& c, std::string_view query, const std::string& pattern, int64_t limit,
              std::vector<SearchHit>& out, Map map) {
  TRY_ASSIGN(Stmt st, c.prepare(query));
  // The pattern fills ?1 and the limit ?2, the same order in every query.
  TRY(st.bind_all(pattern, limit));
  for (;;) {
    TRY_ASSIGN(bool more, st.step());
    if (!more) break;
    if (std::optional<SearchHit> hit = map(st.row())) out.push_back(std::move(*hit));
  }
  return {};
}

}  // namespace

// The original text is returned, not the trimmed one, so " Bob " stays " Bob ".
std::optional<std::string> nonempty(const std::optional<std::string>& s) {
  if (!s || text::trim(*s).empty()) return std::nullopt;
  return s;
}

Result<std::vector<SearchHit>> global(Conn& c, const std::string& pattern, int64_t limit,
                                      const AreaFilter& allowed) {
  std::vector<SearchHit> out;
  if (allowed("customers")) {
    TRY(append(c, sql::kCustomers, pattern, limit, out, [](const Row& r) {
      std::optional<std::string> sub = nonempty(r.opt_text(2));
      // A blank phone falls back to the e-mail, which may itself be none.
      if (!sub) sub = r.opt_text(3);  // the e-mail exactly as stored
      return std::optional<SearchHit>(SearchHit{"customer", r.text(1), std::move(sub),
                                                "/customers/" + std::to_string(r.i64(0)),
                                                "customers"});
    }));
  }
  if (allowed("repairs")) {
    TRY(append(c, sql::kTickets, pattern, limit, out, [](const Row& r) {
      return std::optional<SearchHit>(
          SearchHit{"repair", "#" + std::to_string(r.i64(1)) + " · " + r.text(3),
                    nonempty(r.opt_text(2)), "/tickets/" + std::to_string(r.i64(0)), "repairs"});
    }));
  }
  if (allowed("inventory")) {
    TRY(append(c, sql::kProducts, pattern, limit, out, [](const Row& r) {
      return std::optional<SearchHit>(
          SearchHit{"product", r.text(0), nonempty(r.opt_text(1)), "/inventory", "inventory"});
    }));
  }
  // Refused rows still use the shared limit: with limit 5 and the five newest matches all quotes,
  // an invoice-only employee gets no documents.
  bool quotes = allowed("quotes"), invoices = allowed("invoices");
  if (quotes || invoices) {
    // Quotes and invoices share one query and one limit; a refused kind is dropped from it.
    TRY(append(
        c, sql::kDocuments, pattern, limit, out, [&](const Row& r) -> std::optional<SearchHit> {
          std::string kind = r.text(1);
          // "invoice" becomes "invoices", the name the filter knows.
          std::string area = kind + "s";
          if (!allowed(area)) return std::nullopt;
          std::string word = kind == "invoice" ? "Invoice" : "Quote";
          return SearchHit{kind, word + " #" + std::to_string(r.i64(2)), nonempty(r.opt_text(3)),
                           "/" + kind + "s/" + std::to_string(r.i64(0)), area};
        }));
  }
  if (allowed("appointments")) {
    TRY(append(c, sql::kAppointments, pattern, limit, out, [](const Row& r) {
      // The first ten characters of "YYYY-MM-DD HH:MM" give the date alone.
      std::string date = r.text(1).substr(0, 10);
      std::optional<std::string> customer = nonempty(r.opt_text(2));
      return std::optional<SearchHit>(SearchHit{"appointment", r.text(0),
                                                customer ? *customer + " · " + date : date,
                                                "/calendar", "appointments"});
    }));
  }
  return out;
}

}  // namespace search
}  // namespace corvane
