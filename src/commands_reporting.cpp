// The commands of the business report, the global search, the CSV import and the sample data.
#include <algorithm>

#include "audit.hpp"
#include "commands.hpp"
#include "import.hpp"
#include "reporting.hpp"
#include "sampledata.hpp"
#include "search.hpp"
#include "text.hpp"

namespace corvane {
namespace commands {
namespace {

constexpr int64_t kDefaultSearchLimit = 6;
constexpr int64_t kMaxSearchLimit = 50;

// Runs one import in the caller's lock and, once its transaction has ended, records it.
template <class R>
Result<ImportSummary> run_import(AppState& s, const char* action, const char* entity,
                                 Result<ImportSummary> (*import)(Conn&, const std::vector<R>&),
                                 const std::vector<R>& rows) {
  TRY(require_owner(s.session));
  TRY_ASSIGN(ImportSummary summary, s.database().with([&](Conn& c) { return import(c, rows); }));
  audit::record(s, action, entity, std::nullopt,
                std::to_string(summary.imported) + " imported, " + std::to_string(summary.skipped) +
                    " skipped");
  return summary;
}

}  // namespace

Result<BusinessReport> business_report(AppState& s, std::string from, std::string to) {
  TRY(s.session.require_area("reports"));
  return reporting::business_report(s.database(), from, to);
}

Result<std::vector<SearchHit>> search(AppState& s, std::string query,
                                      std::optional<int64_t> limit) {
  TRY(s.session.require_signed_in());
  std::string trimmed = text::trim(query);
  if (trimmed.empty()) return std::vector<SearchHit>{};
  // A negative LIMIT means no limit to the engine, so the number is held to 1..50 here.
  int64_t n = std::clamp(limit.value_or(kDefaultSearchLimit), int64_t{1}, kMaxSearchLimit);
  // Hits of an area the employee may not open are never sent: the page's own filter is a
  // convenience, not the guard.
  search::AreaFilter allowed = [&](std::string_view area) {
    return s.session.require_area(area).has_value();
  };
  return s.database().with(
      [&](Conn& c) { return search::global(c, "%" + trimmed + "%", n, allowed); });
}

Result<ImportSummary> import_customers(AppState& s, std::vector<CustomerRow> rows) {
  return run_import(s, "import_customers", "customers", &import::import_customers, rows);
}

Result<ImportSummary> import_products(AppState& s, std::vector<ProductRow> rows) {
  return run_import(s, "import_products", "products", &import::import_products, rows);
}

Result<ImportSummary> import_suppliers(AppState& s, std::vector<SupplierRow> rows) {
  return run_import(s, "import_suppliers", "suppliers", &import::import_suppliers, rows);
}

Result<ImportSummary> import_assets(AppState& s, std::vector<AssetRow> rows) {
  return run_import(s, "import_assets", "assets", &import::import_assets, rows);
}

Result<void> seed_sample_data(AppState& s) {
  TRY(require_owner(s.session));
  return sampledata::seed(s.database());
}

}  // namespace commands

std::vector<Command> reporting_commands() {
  using namespace commands;
  return {
      command("business_report", &business_report, "from", "to"),
      command("search", &commands::search, "query", "limit"),
      command("import_customers", &import_customers, "rows"),
      command("import_products", &import_products, "rows"),
      command("import_suppliers", &import_suppliers, "rows"),
      command("import_assets", &import_assets, "rows"),
      command("seed_sample_data", &seed_sample_data),
  };
}

}  // namespace corvane
