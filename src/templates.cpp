// Job templates and their lines.
#include "templates.hpp"

namespace corvane {

using codec::Members;

// All three keys are required.
void decode_into(const json& j, NewTemplate& t) {
  codec::Fields f(j, "struct NewTemplate");
  f.req("name", t.name);
  f.req("note", t.note);
  f.req("items", t.items);
}

void to_json(ojson& j, const Template& t) {
  Members(j, 4)
      .add("id", t.id)
      .add("name", t.name)
      .add("note", t.note)
      .add("items", t.items);
}

void to_json(ojson& j, const TemplateListItem& t) {
  Members(j, 5)
      .add("id", t.id)
      .add("name", t.name)
      .add("note", t.note)
      .add("item_count", t.item_count)
      .add("total", t.total);
}

namespace templates {

Result<std::vector<TemplateListItem>> list(Db& db) {
  return db.with([](Conn& c) {
    return c.query(
        "SELECT t.id, t.name, t.note, "
        "(SELECT COUNT(*) FROM job_template_items i WHERE i.template_id = t.id), "
        "(SELECT COALESCE(SUM(i.qty * i.unit_price), 0) FROM job_template_items i "
        "WHERE i.template_id = t.id) "
        "FROM job_templates t WHERE t.deleted_at IS NULL AND t.active = 1 ORDER BY t.name",
        [](const Row& r) {
          // The total is the sum of qty times unit price over the template's lines; a template
          // with no lines gets count 0 and total 0 through COALESCE.
          return TemplateListItem{r.i64(0), r.text(1), r.opt_text(2), r.i64(3), r.f64(4)};
        });
  });
}

Result<std::optional<Template>> get(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Result<std::optional<Template>> {
    // Soft-deleted templates are not found; unlike list, this query does not check the active
    // flag.
    auto head = c.query_opt(
        "SELECT id, name, note FROM job_templates WHERE id = ?1 AND deleted_at IS NULL",
        [](const Row& r) { return Template{r.i64(0), r.text(1), r.opt_text(2), {}}; }, id);
    // Whatever stops the template itself from being read, the page is told "none".
    if (!head || !*head) return std::nullopt;
    Template t = std::move(**head);
    // A failing line query fails the whole call, while a failing head query only answers none.
    TRY_ASSIGN(t.items,
               c.query("SELECT product_id, description, kind, qty, unit_price, taxable "
                       "FROM job_template_items WHERE template_id = ?1 ORDER BY sort_order, id",
                       [](const Row& r) {
                         return TemplateItem{r.opt_i64(0), r.text(1), r.text(2),
                                             r.f64(3),     r.f64(4),  r.flag(5)};
                       },
                       id));
    return t;
  });
}

// Each line's sort_order is its position in the vector, so get returns the lines in the order they
// were given; the first failing insert stops the loop and its error is returned.
Status insert_items(Conn& c, int64_t template_id, const std::vector<TemplateItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    TRY(c.exec("INSERT INTO job_template_items (template_id, product_id, description, kind, qty, "
               "unit_price, taxable, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
               template_id, it.product_id, it.description, it.kind, it.qty, it.unit_price,
               it.taxable, static_cast<int64_t>(i)));
  }
  return {};
}

// Create and update are one transaction each: a bad line part-way leaves no half-written
// template behind and no old template stripped of its lines.
Result<int64_t> create(Db& db, const NewTemplate& in) {
  // The new id is read right after the template insert, before any line insert changes the last
  // insert id.
  return db.with([&](Conn& c) -> Result<int64_t> {
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY(c.exec("INSERT INTO job_templates (name, note) VALUES (?1, ?2)", in.name, in.note));
    int64_t id = c.last_insert_id();
    TRY(insert_items(c, id, in.items));
    TRY(tx.commit());
    return id;
  });
}

Status update(Db& db, int64_t id, const NewTemplate& in) {
  return db.with([&](Conn& c) -> Status {
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // updated_at gets SQLite's current UTC time as datetime text.
    TRY(c.exec("UPDATE job_templates SET name = ?2, note = ?3, updated_at = datetime('now') "
               "WHERE id = ?1",
               id, in.name, in.note));
    // All old lines are dropped and the new list is inserted fresh, so lines are renumbered from
    // 0.
    TRY(c.exec("DELETE FROM job_template_items WHERE template_id = ?1", id));
    TRY(insert_items(c, id, in.items));
    return tx.commit();
  });
}

Status remove(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    // A soft delete: the row and its lines stay, but list and get no longer return it. Deleting an
    // already deleted template moves its deleted_at forward.
    TRY(c.exec("UPDATE job_templates SET deleted_at = datetime('now') WHERE id = ?1", id));
    return {};
  });
}

}  // namespace templates
}  // namespace corvane
