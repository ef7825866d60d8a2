#pragma once
// The global search behind the top bar: one text looked up in customers, repair tickets,
// products, quotes and invoices, and appointments at once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct SearchHit {
  std::string kind;
  std::string label;
  std::optional<std::string> sublabel;
  std::string route;
  std::string area;
};
void to_json(ojson& j, const SearchHit& h);

namespace search {

namespace sql {
// Each binds ?1 = the LIKE pattern, ?2 = the limit. The user's "%" and "_" stay wildcards.
inline constexpr std::string_view kCustomers =
    "SELECT id, name, phone, email FROM customers WHERE deleted_at IS NULL AND "
    "(name LIKE ?1 OR phone LIKE ?1 OR email LIKE ?1) ORDER BY name LIMIT ?2";
inline constexpr std::string_view kTickets =
    "SELECT t.id, t.number, t.reported_fault, c.name FROM tickets t "
    "JOIN customers c ON c.id = t.customer_id WHERE t.deleted_at IS NULL AND "
    "(CAST(t.number AS TEXT) LIKE ?1 OR t.reported_fault LIKE ?1 OR c.name LIKE ?1) "
    "ORDER BY t.id DESC LIMIT ?2";
inline constexpr std::string_view kProducts =
    "SELECT name, sku FROM products WHERE deleted_at IS NULL AND "
    "(name LIKE ?1 OR sku LIKE ?1 OR barcode LIKE ?1) ORDER BY name LIMIT ?2";
inline constexpr std::string_view kDocuments =
    "SELECT d.id, d.kind, d.number, c.name FROM documents d "
    "LEFT JOIN customers c ON c.id = d.customer_id WHERE d.deleted_at IS NULL AND "
    "(CAST(d.number AS TEXT) LIKE ?1 OR c.name LIKE ?1) ORDER BY d.id DESC LIMIT ?2";
inline constexpr std::string_view kAppointments =
    "SELECT a.title, a.start_at, c.name FROM appointments a "
    "LEFT JOIN customers c ON c.id = a.customer_id WHERE a.deleted_at IS NULL AND "
    "(a.title LIKE ?1 OR a.notes LIKE ?1 OR c.name LIKE ?1) ORDER BY a.start_at DESC LIMIT ?2";
}  // namespace sql

// The text unchanged when it holds something besides white space, else none.
std::optional<std::string> nonempty(const std::optional<std::string>& s);

// Whether the signed-in employee may open an area.
using AreaFilter = std::function<bool(std::string_view area)>;

// Up to `limit` hits of each kind, grouped in the order customers, repairs, products,
// documents, appointments. Kinds whose area `allowed` refuses are left out (a query whose one
// area is refused is not run at all).
Result<std::vector<SearchHit>> global(Conn& c, const std::string& pattern, int64_t limit,
                                      const AreaFilter& allowed);

}  // namespace search
}  // namespace corvane
