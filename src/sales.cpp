// Counter sales: create, void, list, read, today's totals.
#include "sales.hpp"

#include "money.hpp"
#include "settings.hpp"

namespace corvane {

using codec::Members;

void decode_into(const json& j, NewPayment& p) {
  codec::Fields f(j, "struct NewPayment");
  f.req("method", p.method);
  f.req("amount", p.amount);
}

// The three ids and note are read with req although each is optional in NewSale, while payments,
// discount and tax_rate use opt.
void decode_into(const json& j, NewSale& s) {
  codec::Fields f(j, "struct NewSale");
  f.req("customer_id", s.customer_id);
  f.req("ticket_id", s.ticket_id);
  f.req("employee_id", s.employee_id);
  f.req("items", s.items);
  f.opt("payments", s.payments);
  f.opt("discount", s.discount);
  f.opt("tax_rate", s.tax_rate);
  f.req("note", s.note);
}

// Keys come out in this order; customer_name is optional, filled by kList's LEFT JOIN only when
// the sale names a customer.
void to_json(ojson& j, const SaleListItem& s) {
  Members(j, 7)
      .add("id", s.id)
      .add("number", s.number)
      .add("customer_name", s.customer_name)
      .add("total", s.total)
      .add("status", s.status)
      .add("item_count", s.item_count)
      .add("created_at", s.created_at);
}

void to_json(ojson& j, const SaleItem& i) {
  Members(j, 5)
      .add("description", i.description)
      .add("kind", i.kind)
      .add("qty", i.qty)
      .add("unit_price", i.unit_price)
      .add("line_total", i.line_total);
}

void to_json(ojson& j, const SalePayment& p) {
  Members(j, 2)
      .add("method", p.method)
      .add("amount", p.amount);
}

void to_json(ojson& j, const SaleDetail& s) {
  Members(j, 15)
      .add("id", s.id)
      .add("number", s.number)
      .add("customer_id", s.customer_id)
      .add("customer_name", s.customer_name)
      .add("ticket_id", s.ticket_id)
      .add("employee_name", s.employee_name)
      .add("status", s.status)
      .add("subtotal", s.subtotal)
      .add("discount", s.discount)
      .add("tax", s.tax)
      .add("total", s.total)
      .add("note", s.note)
      .add("created_at", s.created_at)
      .add("items", s.items)
      .add("payments", s.payments);
}

void to_json(ojson& j, const TodayTotals& t) {
  Members(j, 2)
      .add("total", t.total)
      .add("count", t.count);
}

namespace sales {

// take_stock returns this as its failure, which create passes straight back before anything is
// committed.
std::string oversell_message(const std::string& description, double on_hand, double requested) {
  return "Not enough stock for \"" + description + "\": " + settings::format_number(on_hand) +
         " on hand, " + settings::format_number(requested) + " requested.";
}

namespace {

// A product's track_stock flag and its stock_qty, as read by take_stock.
struct Stock {
  bool tracked = false;
  double on_hand = 0;
};

// One tracked line: the guard, the stock and its ledger row. The stock of earlier lines is
// already lowered, so two lines of one product are guarded together.
Status take_stock(Conn& c, int64_t sale_id, const NewSale& sale, const NewSaleItem& item,
                  bool prevent_oversell) {
  TRY_ASSIGN(auto stock, c.query_opt(
                             "SELECT track_stock, stock_qty FROM products WHERE id = ?1",
                             [](const Row& r) { return Stock{r.flag(0), r.f64(1)}; },
                             *item.product_id));
  // query_opt is empty when no product has the id; a missing or untracked product returns success
  // with no stock change and no ledger row.
  if (!stock || !stock->tracked) return {};
  // Equal is allowed: 2 on hand and a line of 2 passes and leaves 0, while a line of 3 fails. With
  // prevent_oversell off nothing stops the stock going below zero.
  if (prevent_oversell && item.qty > stock->on_hand)
    return fail(oversell_message(item.description, stock->on_hand, item.qty));
  TRY(c.exec("UPDATE products SET stock_qty = stock_qty - ?2 WHERE id = ?1", *item.product_id,
             item.qty));
  // The ledger row records -qty against the sale id with reason 'sale', stamped with the employee
  // credited with the sale; void_sale finds exactly these rows and negates them.
  TRY(c.exec("INSERT INTO stock_ledger (product_id, delta, reason, ref_type, ref_id, employee_id) "
             "VALUES (?1, ?2, 'sale', 'sale', ?3, ?4)",
             *item.product_id, -item.qty, sale_id, sale.employee_id));
  return {};
}

}  // namespace

Result<int64_t> create(Db& db, const NewSale& sale, Flags flags) {
  return db.with([&](Conn& c) -> Result<int64_t> {
    // Everything below stands or falls together: the number, the sale, its lines, the
    // stock each line takes and the tenders.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // Checked after BEGIN, so this failure, like every one below, leaves the transaction
    // uncommitted.
    if (sale.items.empty()) return fail("a sale needs at least one item");
    auto lines = money::lines_of(sale.items);
    TRY(money::check_lines(lines));
    // Written as !(amount >= 0) so that a NaN amount, which fails every comparison, is refused
    // along with negatives.
    for (const auto& p : sale.payments) {
      // A negative tender would hide money taken from the drawer.
      if (!(p.amount >= 0)) return fail("tender amounts can't be negative");
    }
    // line_totals is indexed like sale.items, which the insert loop relies on when it writes
    // t.line_totals[i].
    auto t = money::compute(lines, sale.discount, sale.tax_rate, flags.tax_after_discount);
    TRY_ASSIGN(int64_t number, db::next_number(c, "sale_number", "sales"));
    TRY(c.exec("INSERT INTO sales (number, customer_id, ticket_id, employee_id, status, subtotal, "
               "discount, tax, total, note) VALUES (?1, ?2, ?3, ?4, 'completed', ?5, ?6, ?7, ?8, "
               "?9)",
               number, sale.customer_id, sale.ticket_id, sale.employee_id, t.subtotal, t.discount,
               t.tax, t.total, sale.note));
    // Read straight after the sales insert, because the sale_items inserts below change
    // last_insert_id.
    int64_t id = c.last_insert_id();
    for (size_t i = 0; i < sale.items.size(); ++i) {
      const auto& item = sale.items[i];
      // The cost at the time of sale, kept so that later cost changes do not rewrite margins.
      std::optional<double> cost;
      // found is empty for an unknown product and holds an empty cost when the product's cost is
      // NULL; both leave unit_cost NULL, and kCogs then uses the product's cost at report time.
      if (item.product_id) {
        TRY_ASSIGN(auto found, c.query_opt("SELECT cost FROM products WHERE id = ?1",
                                           [](const Row& r) { return r.opt_f64(0); },
                                           *item.product_id));
        if (found) cost = *found;
      }
      TRY(c.exec("INSERT INTO sale_items (sale_id, product_id, description, kind, qty, "
                 "unit_price, taxable, line_total, unit_cost) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                 id, item.product_id, item.description, item.kind, item.qty, item.unit_price,
                 item.taxable, t.line_totals[i], cost));
      // Lines without a product_id are stored but take no stock.
      if (item.product_id) TRY(take_stock(c, id, sale, item, flags.prevent_oversell));
    }
    for (const auto& p : sale.payments) {
      // Each tender is stored after money::round_cents; the tenders are not compared with the sale
      // total here.
      TRY(c.exec("INSERT INTO payments (sale_id, method, amount) VALUES (?1, ?2, ?3)", id,
                 p.method, money::round_cents(p.amount)));
    }
    TRY(tx.commit());
    return id;
  });
}

// A sale can be voided once: the status check refuses anything not 'completed', including a sale
// already 'void'.
Status void_sale(Db& db, int64_t sale_id, std::optional<int64_t> employee_id) {
  return db.with([&](Conn& c) -> Status {
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY_ASSIGN(std::string status,
               c.query_one("SELECT status FROM sales WHERE id = ?1",
                           [](const Row& r) { return r.text(0); }, sale_id));
    if (status != "completed") return fail("only completed sales can be voided");
    // Stock goes back only after the status changes, all inside one transaction, so a failure on
    // any product leaves nothing committed.
    TRY(c.exec("UPDATE sales SET status = 'void' WHERE id = ?1", sale_id));
    // Exactly what the sale took goes back: its own ledger rows are reversed, whatever the
    // products' tracking says now. A product tracked only since the sale lost nothing, and
    // one no longer tracked still lost its units.
    struct Move {
      int64_t product_id;
      double delta;
    };
    // Only rows with reason 'sale' are read, so the 'refund' rows written below are never picked
    // up again. A line that took 2 has delta -2: the stock rises by 2 and a refund row of +2
    // follows.
    TRY_ASSIGN(auto moves,
               c.query("SELECT product_id, delta FROM stock_ledger "
                       "WHERE ref_type = 'sale' AND ref_id = ?1 AND reason = 'sale' ORDER BY id",
                       [](const Row& r) { return Move{r.i64(0), r.f64(1)}; }, sale_id));
    for (const auto& m : moves) {
      TRY(c.exec("UPDATE products SET stock_qty = stock_qty + ?2 WHERE id = ?1", m.product_id,
                 -m.delta));
      // employee_id here is whoever voids the sale, not the employee credited with it.
      TRY(c.exec("INSERT INTO stock_ledger (product_id, delta, reason, ref_type, ref_id, "
                 "employee_id) VALUES (?1, ?2, 'refund', 'sale', ?3, ?4)",
                 m.product_id, -m.delta, sale_id, employee_id));
    }
    return tx.commit();
  });
}

// Column order must match sql::kList: id, number, customer name, total, status, item count,
// created_at.
SaleListItem row_to_list_item(const Row& r) {
  return SaleListItem{r.i64(0), r.i64(1), r.opt_text(2), r.f64(3),
                      r.text(4), r.i64(5), r.text(6)};
}

// Voided sales are listed too, since kList filters only on deleted_at.
Result<std::vector<SaleListItem>> list(Db& db, int64_t limit) {
  return db.with([&](Conn& c) { return c.query(sql::kList, row_to_list_item, limit); });
}

// Returns empty for an unknown or soft-deleted sale; items and payments are read only once the
// sale is found, each in insertion order by id.
Result<std::optional<SaleDetail>> get(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Result<std::optional<SaleDetail>> {
    TRY_ASSIGN(auto sale, c.query_opt(
                              "SELECT s.id, s.number, s.customer_id, c.name, s.ticket_id, e.name, "
                              "s.status, s.subtotal, s.discount, s.tax, s.total, s.note, "
                              "s.created_at FROM sales s "
                              "LEFT JOIN customers c ON c.id = s.customer_id "
                              "LEFT JOIN employees e ON e.id = s.employee_id "
                              "WHERE s.id = ?1 AND s.deleted_at IS NULL",
                              [](const Row& r) {
                                SaleDetail d;
                                d.id = r.i64(0);
                                d.number = r.i64(1);
                                d.customer_id = r.opt_i64(2);
                                // customer_name and employee_name come from LEFT JOINs, so they
                                // are empty when the sale names no customer or employee, or the id
                                // matches no row.
                                d.customer_name = r.opt_text(3);
                                d.ticket_id = r.opt_i64(4);
                                d.employee_name = r.opt_text(5);
                                d.status = r.text(6);
                                d.subtotal = r.f64(7);
                                d.discount = r.f64(8);
                                d.tax = r.f64(9);
                                d.total = r.f64(10);
                                d.note = r.opt_text(11);
                                d.created_at = r.text(12);
                                return d;
                              },
                              id));
    if (!sale) return std::nullopt;
    TRY_ASSIGN(sale->items,
               c.query("SELECT description, kind, qty, unit_price, line_total FROM sale_items "
                       "WHERE sale_id = ?1 ORDER BY id",
                       [](const Row& r) {
                         return SaleItem{r.text(0), r.text(1), r.f64(2), r.f64(3), r.f64(4)};
                       },
                       id));
    TRY_ASSIGN(sale->payments,
               c.query("SELECT method, amount FROM payments WHERE sale_id = ?1 ORDER BY id",
                       [](const Row& r) { return SalePayment{r.text(0), r.f64(1)}; }, id));
    return sale;
  });
}

// One row always comes back: kToday aggregates without GROUP BY, and COALESCE turns an empty day's
// sum into 0.
Result<TodayTotals> today_totals(Db& db) {
  return db.with([](Conn& c) {
    return c.query_one(sql::kToday, [](const Row& r) { return TodayTotals{r.f64(0), r.i64(1)}; });
  });
}

}  // namespace sales
}  // namespace corvane
