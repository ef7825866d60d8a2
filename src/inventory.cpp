// Products and categories, and the stock ledger with the manual stock change.
#include "inventory.hpp"

#include "inventory_sql.hpp"
#include "record_codec.hpp"
#include "text.hpp"

namespace corvane {

void to_json(ojson& j, const Product& p) {
  codec::Members(j, 17)
      .add("id", p.id)
      .add("sku", p.sku)
      .add("barcode", p.barcode)
      .add("name", p.name)
      .add("description", p.description)
      .add("kind", p.kind)
      .add("cost", p.cost)
      .add("price", p.price)
      .add("taxable", p.taxable)
      .add("track_stock", p.track_stock)
      .add("stock_qty", p.stock_qty)
      .add("reorder_level", p.reorder_level)
      .add("supplier_id", p.supplier_id)
      .add("supplier_name", p.supplier_name)
      .add("low_stock", p.low_stock)
      .add("archived", p.archived)
      .add("category", p.category);
}

void decode_into(const json& j, ProductInput& in) {
  json o = codec::members_by_name(
      j,
      {"sku", "barcode", "name", "description", "kind", "cost", "price", "taxable", "track_stock",
       "stock_qty", "reorder_level", "supplier_id", "category"},
      "struct ProductInput");
  codec::Fields f(o, "struct ProductInput");
  f.req("sku", in.sku);
  f.req("barcode", in.barcode);
  f.req("name", in.name);
  f.req("description", in.description);
  f.req("kind", in.kind);
  f.req("cost", in.cost);
  f.req("price", in.price);
  f.req("taxable", in.taxable);
  f.req("track_stock", in.track_stock);
  f.req("stock_qty", in.stock_qty);
  f.req("reorder_level", in.reorder_level);
  f.req("supplier_id", in.supplier_id);
  f.req("category", in.category);
}

namespace inventory {
namespace sql {

ListQuery list_query(const std::optional<std::string>& query, bool low_stock_only,
                     bool include_archived, const std::optional<std::string>& category) {
  // Only the filters in use go into the statement; the user's texts are bound, never spliced.
  // The query is matched as sent (not trimmed): a query of one blank finds names with a blank.
  //
  // Without a category the list walks the name index and stops at the limit. A filter that
  // few products pass would make that walk fetch every product row, so the SKU and barcode
  // match and the low-stock test are first collected by one pass over the table, and the walk
  // checks each index entry's id against them. With a category, its index is the smaller set.
  ListQuery q{std::string(kProductSelect) + " WHERE 1", {}};
  auto param = [&](std::string v) {
    q.params.push_back(std::move(v));
    return "?" + std::to_string(q.params.size());
  };
  bool by_category = category && !category->empty();
  if (query && !query->empty()) {
    std::string p = param("%" + *query + "%");
    if (by_category)
      q.text += " AND (p.name LIKE " + p + " OR p.sku LIKE " + p + " OR p.barcode LIKE " + p + ")";
    else
      q.text += " AND (p.name LIKE " + p + " OR p.id IN (SELECT id FROM products WHERE sku LIKE " +
                p + " OR barcode LIKE " + p + "))";
  }
  if (by_category) q.text += " AND p.category = " + param(*category);
  if (low_stock_only) {
    // The "+" keeps the planner on the name index instead of driving from the id list.
    if (by_category)
      q.text += " AND p.track_stock = 1 AND p.reorder_level > 0 AND p.stock_qty <= p.reorder_level";
    else
      q.text +=
          " AND +p.id IN (SELECT id FROM products WHERE track_stock = 1 AND "
          "reorder_level > 0 AND stock_qty <= reorder_level)";
  }
  if (!include_archived) q.text += " AND p.deleted_at IS NULL";
  q.text += " ORDER BY p.name LIMIT " + std::to_string(kListLimit);
  return q;
}

}  // namespace sql

Product row_to_product(const Row& r) {
  Product p;
  p.id = r.i64(0);
  p.sku = r.opt_text(1);
  p.barcode = r.opt_text(2);
  p.name = r.text(3);
  p.description = r.opt_text(4);
  p.kind = r.text(5);
  p.cost = r.f64(6);
  p.price = r.f64(7);
  p.track_stock = r.flag(8);
  p.stock_qty = r.f64(9);
  p.reorder_level = r.f64(10);
  p.taxable = r.flag(11);
  p.supplier_id = r.opt_i64(12);
  p.supplier_name = r.opt_text(13);
  p.archived = !r.is_null(14);
  p.category = r.opt_text(15);
  p.low_stock = p.track_stock && p.reorder_level > 0 && p.stock_qty <= p.reorder_level;
  return p;
}

Result<std::vector<Product>> list_products(Db& db, const std::optional<std::string>& query,
                                           bool low_stock_only, bool include_archived,
                                           const std::optional<std::string>& category) {
  sql::ListQuery q = sql::list_query(query, low_stock_only, include_archived, category);
  return db.with([&](Conn& c) -> Result<std::vector<Product>> {
    TRY_ASSIGN(Stmt st, c.prepare(q.text));
    for (size_t i = 0; i < q.params.size(); ++i) TRY(st.bind(static_cast<int>(i + 1), q.params[i]));
    std::vector<Product> out;
    for (;;) {
      TRY_ASSIGN(bool more, st.step());
      if (!more) break;
      out.push_back(row_to_product(st.row()));
    }
    return out;
  });
}

Result<std::optional<Product>> get_product(Db& db, int64_t id) {
  return db.with([&](Conn& c) { return c.query_opt(sql::kGetProduct, row_to_product, id); });
}

Result<std::vector<std::string>> list_categories(Db& db) {
  return db.with([](Conn& c) {
    return c.query(
        "SELECT DISTINCT category FROM products WHERE category IS NOT NULL AND category != '' "
        "AND deleted_at IS NULL ORDER BY category",
        [](const Row& r) { return r.text(0); });
  });
}

Result<int64_t> low_stock_count(Db& db) {
  return db.with([](Conn& c) {
    return c.query_one(
        "SELECT COUNT(*) FROM products WHERE deleted_at IS NULL AND track_stock = 1 "
        "AND reorder_level > 0 AND stock_qty <= reorder_level",
        [](const Row& r) { return r.i64(0); });
  });
}

std::optional<std::string> normalize_code(const std::optional<std::string>& code) {
  if (!code) return std::nullopt;
  std::string t = text::trim(*code);
  if (t.empty()) return std::nullopt;
  return t;
}

Status check_unique_codes(Conn& c, const std::optional<std::string>& sku,
                          const std::optional<std::string>& barcode,
                          std::optional<int64_t> exclude_id) {
  // The point of sale looks a scanned code up in both columns and must find one product.
  const std::pair<const char*, const std::optional<std::string>*> codes[] = {{"SKU", &sku},
                                                                             {"barcode", &barcode}};
  for (const auto& [label, code] : codes) {
    if (!*code) continue;
    TRY_ASSIGN(auto holder,
               c.query_opt(
                   "SELECT name FROM products WHERE (sku = ?1 COLLATE NOCASE OR "
                   "barcode = ?1 COLLATE NOCASE) AND deleted_at IS NULL AND id != ?2 "
                   "LIMIT 1",
                   [](const Row& r) { return r.text(0); }, **code, exclude_id.value_or(-1)));
    if (holder)
      return fail(std::string("That ") + label + " (" + **code + ") is already used by \"" +
                  *holder + "\".");
  }
  return {};
}

Result<int64_t> create_product(Db& db, const ProductInput& in) {
  auto sku = normalize_code(in.sku);
  auto barcode = normalize_code(in.barcode);
  auto category = normalize_code(in.category);
  return db.with([&](Conn& c) -> Result<int64_t> {
    // The product and its opening balance stand or fall together: stock without its ledger
    // row would break the ledger's sum, and a failure must not leave a product behind.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY(check_unique_codes(c, sku, barcode, std::nullopt));
    TRY(
        c.exec("INSERT INTO products (sku, barcode, name, description, kind, cost, price, taxable, "
               "track_stock, stock_qty, reorder_level, supplier_id, category) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
               sku, barcode, in.name, in.description, in.kind, in.cost, in.price, in.taxable,
               in.track_stock, in.stock_qty, in.reorder_level, in.supplier_id, category));
    int64_t id = c.last_insert_id();
    // The insert set the stock; only the row is added here.
    if (in.track_stock && in.stock_qty != 0)
      TRY(c.exec(sql::kInsertLedger, id, in.stock_qty, "adjust", nullptr, nullptr,
                 "Opening balance", nullptr));
    TRY(tx.commit());
    return id;
  });
}

Status update_product(Db& db, int64_t id, const ProductInput& in) {
  auto sku = normalize_code(in.sku);
  auto barcode = normalize_code(in.barcode);
  auto category = normalize_code(in.category);
  return db.with([&](Conn& c) -> Status {
    TRY(check_unique_codes(c, sku, barcode, id));
    // Stock moves only through the ledger writers, so the input's stock is not written.
    TRY(c.exec(
        "UPDATE products SET sku = ?2, barcode = ?3, name = ?4, description = ?5, kind = ?6, "
        "cost = ?7, price = ?8, taxable = ?9, track_stock = ?10, reorder_level = ?11, "
        "supplier_id = ?12, category = ?13, updated_at = datetime('now') WHERE id = ?1",
        id, sku, barcode, in.name, in.description, in.kind, in.cost, in.price, in.taxable,
        in.track_stock, in.reorder_level, in.supplier_id, category));
    return {};
  });
}

Status set_product_archived(Db& db, int64_t id, bool archived) {
  return db.with([&](Conn& c) -> Status {
    if (archived) {
      TRY(
          c.exec("UPDATE products SET deleted_at = datetime('now'), updated_at = datetime('now') "
                 "WHERE id = ?1",
                 id));
      return {};
    }
    // While archived, its codes blocked nobody; another live product may have taken one.
    struct Codes {
      std::optional<std::string> sku, barcode;
    };
    TRY_ASSIGN(auto archived_codes,
               c.query_opt(
                   "SELECT sku, barcode FROM products WHERE id = ?1 AND deleted_at IS "
                   "NOT NULL",
                   [](const Row& r) {
                     return Codes{r.opt_text(0), r.opt_text(1)};
                   },
                   id));
    if (archived_codes)
      TRY(check_unique_codes(c, normalize_code(archived_codes->sku),
                             normalize_code(archived_codes->barcode), id));
    TRY(c.exec("UPDATE products SET deleted_at = NULL, updated_at = datetime('now') WHERE id = ?1",
               id));
    return {};
  });
}

// ---- stock ------------------------------------------------------------------------------

Status book_stock(Conn& c, const StockMove& m) {
  TRY(c.exec(sql::kAddStock, m.product_id, m.delta));
  TRY(c.exec(sql::kInsertLedger, m.product_id, m.delta, m.reason, m.ref_type, m.ref_id, m.note,
             m.employee_id));
  return {};
}

Result<double> adjust_stock(Db& db, int64_t product_id, double delta, const std::string& reason,
                            const std::optional<std::string>& note,
                            std::optional<int64_t> employee_id) {
  auto stock = [](const Row& r) { return r.f64(0); };
  return db.with([&](Conn& c) -> Result<double> {
    if (delta == 0) return c.query_one(sql::kStockOf, stock, product_id);
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY(book_stock(
        c, StockMove{product_id, delta, reason, std::nullopt, std::nullopt, note, employee_id}));
    TRY_ASSIGN(double after, c.query_one(sql::kStockOf, stock, product_id));
    TRY(tx.commit());
    return after;
  });
}

}  // namespace inventory
}  // namespace corvane
