/*
 * Decodes CSV-import records from JSON into row structs and adds them to the database, with one
 * import function per kind of record. Each import function hands its rows to run_rows, which opens
 * a transaction, calls a per-row lambda and tallies the Outcome it returns. The lambda trims the
 * name, runs the duplicate test for that kind, and inserts through a fixed parameterised
 * statement. A row with a problem becomes a counted skip with a message, while any database error
 * aborts and rolls back the whole call. Device rows also look up their owner and type before the
 * insert.
 */
#include "import.hpp"

#include "json.hpp"
#include "text.hpp"

namespace corvane {

void decode_into(const json& j, CustomerRow& r) {
  codec::Fields f(j, "struct CustomerRow");
  f.req("name", r.name);
  f.req("phone", r.phone);
  f.req("email", r.email);
  f.req("address", r.address);
  f.req("notes", r.notes);
}

void decode_into(const json& j, SupplierRow& r) {
  codec::Fields f(j, "struct SupplierRow");
  f.req("name", r.name);
  f.req("phone", r.phone);
  f.req("email", r.email);
  f.req("notes", r.notes);
}

void decode_into(const json& j, ProductRow& r) {
  codec::Fields f(j, "struct ProductRow");
  f.req("name", r.name);
  f.req("sku", r.sku);
  f.req("barcode", r.barcode);
  f.req("description", r.description);
  f.req("price", r.price);
  f.req("cost", r.cost);
  f.req("stock_qty", r.stock_qty);
  f.req("reorder_level", r.reorder_level);
  f.req("kind", r.kind);
}

void decode_into(const json& j, AssetRow& r) {
  codec::Fields f(j, "struct AssetRow");
  f.req("customer_email", r.customer_email);
  f.req("customer_phone", r.customer_phone);
  f.req("customer_name", r.customer_name);
  f.req("name", r.name);
  f.req("asset_type", r.asset_type);
  f.req("serial", r.serial);
  f.req("brand", r.brand);
  f.req("model", r.model);
  f.req("imei", r.imei);
  f.req("notes", r.notes);
}

void to_json(ojson& j, const ImportSummary& s) {
  codec::Members(j, 3)
      .add("imported", s.imported)
      .add("skipped", s.skipped)
      .add("errors", s.errors);
}

namespace import {
namespace {

// Every value below is bound as a parameter; only these fixed texts are SQL. Names and the
// other "ignoring case" tests go through the engine's lower(), which folds ASCII A to Z only.
constexpr std::string_view kCustomerByName =
    "SELECT 1 FROM customers WHERE deleted_at IS NULL AND lower(name) = lower(?1) LIMIT 1";
// ?2: the row's phone digits; the stored phone is stripped of the usual punctuation only, so a
// stored phone with a letter or a slash never matches.
constexpr std::string_view kCustomerByNameAndContact =
    "SELECT 1 FROM customers WHERE deleted_at IS NULL AND lower(name) = lower(?1) AND ("
    "(?2 IS NOT NULL AND replace(replace(replace(replace(replace(replace(phone, ' ', ''), "
    "'-', ''), '(', ''), ')', ''), '+', ''), '.', '') = ?2) OR "
    "(?3 IS NOT NULL AND lower(email) = lower(?3))) LIMIT 1";
constexpr std::string_view kInsertCustomer =
    "INSERT INTO customers (name, phone, email, address, notes) VALUES (?1, ?2, ?3, ?4, ?5)";

constexpr std::string_view kSupplierByName =
    "SELECT 1 FROM suppliers WHERE deleted_at IS NULL AND lower(name) = lower(?1) LIMIT 1";
constexpr std::string_view kInsertSupplier =
    "INSERT INTO suppliers (name, phone, email, notes) VALUES (?1, ?2, ?3, ?4)";

constexpr std::string_view kProductBySku =
    "SELECT 1 FROM products WHERE deleted_at IS NULL AND sku = ?1 LIMIT 1";
constexpr std::string_view kProductByName =
    "SELECT 1 FROM products WHERE deleted_at IS NULL AND lower(name) = lower(?1) LIMIT 1";
constexpr std::string_view kProductByCode =
    "SELECT name FROM products WHERE deleted_at IS NULL AND "
    "(lower(sku) = lower(?1) OR lower(barcode) = lower(?1)) LIMIT 1";
constexpr std::string_view kInsertProduct =
    "INSERT INTO products (sku, barcode, name, description, kind, cost, price, taxable, "
    "track_stock, stock_qty, reorder_level, supplier_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, ?8, ?9, ?10, NULL)";
constexpr std::string_view kInsertOpeningBalance =
    "INSERT INTO stock_ledger (product_id, delta, reason, note) "
    "VALUES (?1, ?2, 'adjust', 'Imported opening balance')";

constexpr std::string_view kCustomerByEmail =
    "SELECT id FROM customers WHERE deleted_at IS NULL AND lower(email) = lower(?1) LIMIT 1";
constexpr std::string_view kCustomerByPhone =
    "SELECT id FROM customers WHERE deleted_at IS NULL AND lower(phone) = lower(?1) LIMIT 1";
constexpr std::string_view kCustomerIdByName =
    "SELECT id FROM customers WHERE deleted_at IS NULL AND lower(name) = lower(?1) LIMIT 1";
constexpr std::string_view kAssetTypeByName =
    "SELECT id FROM asset_types WHERE lower(label) = lower(?1) OR lower(key) = lower(?1) "
    "ORDER BY id LIMIT 1";
// A stored fields text that is not JSON counts as having no serial, rather than failing the
// whole import on one old record.
constexpr std::string_view kAssetDuplicate =
    "SELECT 1 FROM assets WHERE deleted_at IS NULL AND customer_id = ?1 AND "
    "lower(name) = lower(?2) AND "
    "COALESCE(CASE WHEN json_valid(fields) THEN json_extract(fields, '$.serial') END, '') = ?3 "
    "LIMIT 1";
constexpr std::string_view kInsertAsset =
    "INSERT INTO assets (customer_id, asset_type_id, name, fields) VALUES (?1, ?2, ?3, ?4)";

// Caps the messages kept in ImportSummary::errors; rows skipped after the fiftieth message are
// still counted in skipped but add no text.
constexpr std::size_t kMaxErrors = 50;

// How one row ended: added, skipped silently as a duplicate, or skipped with a message.
struct Outcome {
  // Duplicate and Skipped both count as skipped in the summary; only Skipped adds a message.
  enum Kind { Added, Duplicate, Skipped } kind;
  std::string message;
};
Outcome added() { return {Outcome::Added, {}}; }
Outcome duplicate() { return {Outcome::Duplicate, {}}; }
// n is the row's number from 1; for example, skipped(3, "missing a name") gives "Row 3: missing a
// name — skipped.".
Outcome skipped(std::size_t n, const std::string& why) {
  return {Outcome::Skipped, "Row " + std::to_string(n) + ": " + why + " — skipped."};
}

// The frame of every import: one transaction, rows numbered from 1, and the first database
// error undoes the whole call (the transaction rolls back when it is dropped, also after a
// failed COMMIT).
template <class R, class Handle>
Result<ImportSummary> run_rows(Conn& c, const std::vector<R>& rows, Handle handle) {
  TRY_ASSIGN(Tx tx, Tx::begin(c));
  ImportSummary s;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // An error from handle leaves through TRY_ASSIGN with tx uncommitted, so rows that this call
    // already inserted are undone as well.
    TRY_ASSIGN(Outcome o, handle(rows[i], i + 1));
    if (o.kind == Outcome::Added) {
      ++s.imported;
      continue;
    }
    ++s.skipped;
    if (o.kind == Outcome::Skipped && s.errors.size() < kMaxErrors)
      s.errors.push_back(std::move(o.message));
  }
  TRY(tx.commit());
  return s;
}

// Reports only whether the query yields a row; the mapper ignores the columns.
Result<bool> any_row(Conn& c, std::string_view sql, const auto&... params) {
  TRY_ASSIGN(auto found, c.query_opt(
                             sql, [](const Row&) { return true; }, params...));
  return found.has_value();
}

// Reads column 0 of the first matching row as an id, or none when no row matches.
Result<std::optional<int64_t>> first_id(Conn& c, std::string_view sql, const auto&... params) {
  return c.query_opt(
      sql, [](const Row& r) { return r.i64(0); }, params...);
}

// Keeps only ASCII digits; for example, "+1 (555) 010-2000" gives "15550102000". A phone without
// any digit counts as none, which matches the punctuation stripping done on the stored side.
std::optional<std::string> digits_of(const std::optional<std::string>& phone) {
  if (!phone) return std::nullopt;
  std::string d;
  for (char ch : *phone)
    if (ch >= '0' && ch <= '9') d += ch;
  if (d.empty()) return std::nullopt;
  return d;
}

// Anything other than part or service, after trimming and lowering, becomes product; for example,
// " Service " gives "service" and "tool" gives "product".
std::string product_kind(const std::optional<std::string>& sent) {
  if (!sent) return "product";
  std::string k = text::lower_ascii(text::trim(*sent));
  return k == "part" || k == "service" ? k : "product";
}

// Missing, zero and negative values all become 0.
double positive_or_zero(const std::optional<double>& v) { return v && *v > 0 ? *v : 0; }

}  // namespace

// A value that is empty after trimming counts as absent, so a blank cell is stored as NULL rather
// than as an empty string.
std::optional<std::string> clean(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  std::string t = text::trim(*s);
  if (t.empty()) return std::nullopt;
  return t;
}

void put(json& obj, const char* key, const std::optional<std::string>& value) {
  // Only a value with text left creates the key, so absent fields are omitted from the object
  // instead of being stored as null.
  if (auto v = clean(value)) obj[key] = std::move(*v);
}

Result<bool> customer_exists(Conn& c, const std::string& name,
                             const std::optional<std::string>& phone,
                             const std::optional<std::string>& email) {
  // Without usable phone digits or an e-mail, a name match alone marks a duplicate. With either of
  // them, a null ?2 or ?3 switches that half of the contact test off.
  std::optional<std::string> digits = digits_of(phone);
  if (!digits && !email) return any_row(c, kCustomerByName, name);
  return any_row(c, kCustomerByNameAndContact, name, digits, email);
}

Result<bool> product_exists(Conn& c, const std::string& name,
                            const std::optional<std::string>& sku) {
  // A row with a SKU is judged by an exact, case-sensitive SKU match alone, so two rows with one
  // name and different SKUs are both added.
  if (sku) return any_row(c, kProductBySku, *sku);
  return any_row(c, kProductByName, name);
}

Result<bool> supplier_exists(Conn& c, const std::string& name) {
  return any_row(c, kSupplierByName, name);
}

Result<std::optional<int64_t>> find_customer(Conn& c, const std::optional<std::string>& email,
                                             const std::optional<std::string>& phone,
                                             const std::optional<std::string>& name) {
  // The order sets precedence, and the first match wins. Unlike the duplicate test, the phone here
  // is compared as stored text, ignoring ASCII case, and not by its digits.
  const std::pair<std::string_view, std::optional<std::string>> tries[] = {
      {kCustomerByEmail, clean(email)},
      {kCustomerByPhone, clean(phone)},
      {kCustomerIdByName, clean(name)}};
  for (const auto& [sql, value] : tries) {
    if (!value) continue;
    TRY_ASSIGN(std::optional<int64_t> id, first_id(c, sql, *value));
    if (id) return id;
  }
  return std::nullopt;
}

Result<ImportSummary> import_customers(Conn& c, const std::vector<CustomerRow>& rows) {
  return run_rows(c, rows, [&](const CustomerRow& r, std::size_t n) -> Result<Outcome> {
    std::string name = text::trim(r.name);
    if (name.empty()) return skipped(n, "missing a name");
    auto phone = clean(r.phone), email = clean(r.email);
    TRY_ASSIGN(bool exists, customer_exists(c, name, phone, email));
    if (exists) return duplicate();
    // The name is trimmed and the other columns are cleaned, so blanks go in as NULL.
    TRY(c.exec(kInsertCustomer, name, phone, email, clean(r.address), clean(r.notes)));
    return added();
  });
}

Result<ImportSummary> import_suppliers(Conn& c, const std::vector<SupplierRow>& rows) {
  return run_rows(c, rows, [&](const SupplierRow& r, std::size_t n) -> Result<Outcome> {
    std::string name = text::trim(r.name);
    if (name.empty()) return skipped(n, "missing a name");
    TRY_ASSIGN(bool exists, supplier_exists(c, name));
    if (exists) return duplicate();
    TRY(c.exec(kInsertSupplier, name, clean(r.phone), clean(r.email), clean(r.notes)));
    return added();
  });
}

Result<ImportSummary> import_products(Conn& c, const std::vector<ProductRow>& rows) {
  return run_rows(c, rows, [&](const ProductRow& r, std::size_t n) -> Result<Outcome> {
    std::string name = text::trim(r.name);
    if (name.empty()) return skipped(n, "missing a name");
    auto sku = clean(r.sku), barcode = clean(r.barcode);
    TRY_ASSIGN(bool exists, product_exists(c, name, sku));
    if (exists) return duplicate();

    // Either code of the row against either code of the catalogue, ignoring case.
    std::optional<std::string> clash;
    // A SKU equal in case has already returned as a silent duplicate; one that differs only in
    // case, or a code found in the other column, is caught here and skipped with a message.
    if (sku || barcode) {
      auto by_code = [&](const std::string& code) {
        return c.query_opt(
            kProductByCode, [](const Row& row) { return row.text(0); }, code);
      };
      // The SKU is tried when present, otherwise the barcode; the barcode gets its own lookup only
      // when both exist and the SKU found nothing.
      TRY_ASSIGN(clash, by_code(sku ? *sku : *barcode));
      if (!clash && sku && barcode) {
        TRY_ASSIGN(clash, by_code(*barcode));
      }
    }
    if (clash) return skipped(n, "SKU/barcode already used by \"" + *clash + "\"");

    std::string kind = product_kind(r.kind);
    // Unlike cost, price and reorder level, the stock quantity is taken as sent, including
    // negative values.
    double stock = r.stock_qty.value_or(0);
    // Stock is tracked only for non-services whose row sent a stock quantity or a reorder level; a
    // product row with neither is inserted untracked.
    bool tracked = kind != "service" && (r.stock_qty || r.reorder_level);
    TRY(c.exec(kInsertProduct, sku, barcode, name, clean(r.description), kind,
               positive_or_zero(r.cost), positive_or_zero(r.price), tracked, stock,
               positive_or_zero(r.reorder_level)));
    // The stock a tracked item starts with is explained by its ledger like any later change.
    if (tracked && stock != 0) TRY(c.exec(kInsertOpeningBalance, c.last_insert_id(), stock));
    return added();
  });
}

Result<ImportSummary> import_assets(Conn& c, const std::vector<AssetRow>& rows) {
  return run_rows(c, rows, [&](const AssetRow& r, std::size_t n) -> Result<Outcome> {
    std::string name = text::trim(r.name);
    if (name.empty()) return skipped(n, "missing a device name");
    // find_customer cleans each value itself, so the raw row values are passed.
    TRY_ASSIGN(std::optional<int64_t> owner,
               find_customer(c, r.customer_email, r.customer_phone, r.customer_name));
    // The message names the cleaned customer name, which is empty when the row gave none.
    if (!owner)
      return skipped(n, "no matching customer for \"" + clean(r.customer_name).value_or("") + "\"");

    std::optional<int64_t> type;
    // An unknown or blank type label leaves type empty, and the asset is then inserted with a NULL
    // type instead of being skipped. When several types match, the lowest id wins.
    if (auto label = clean(r.asset_type)) {
      TRY_ASSIGN(type, first_id(c, kAssetTypeByName, *label));
    }

    // The cleaned serial is compared case-sensitively with the stored serial, or with '' when the
    // stored fields have none. A row without a serial therefore duplicates only an asset of the
    // same owner and name that also lacks one.
    std::string serial = clean(r.serial).value_or("");
    TRY_ASSIGN(bool exists, any_row(c, kAssetDuplicate, *owner, name, serial));
    if (exists) return duplicate();

    // Only fields with text are stored; for example, a row with just a serial and a brand gives an
    // object with exactly those two keys.
    json fields = json::object();
    put(fields, "serial", r.serial);
    put(fields, "brand", r.brand);
    put(fields, "model", r.model);
    put(fields, "imei", r.imei);
    put(fields, "notes", r.notes);
    TRY(c.exec(kInsertAsset, *owner, type, name, fields.dump()));
    return added();
  });
}

}  // namespace import
}  // namespace corvane
