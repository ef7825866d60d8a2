// The schema: 21 numbered migrations, applied in order by `db::migrate` at every open.
// Databases in use record these version numbers, so a migration is never edited once
// released; changes come as new migrations.
#include <array>

#include "db.hpp"

namespace corvane::db {
namespace {

// One step of the schema. `version` is the number written to schema_migrations once `sql` has
// committed. `sql` is the text of one or more statements that Conn::batch runs as a whole, so it
// cannot take bound parameters; any value it needs is written into the text itself.
struct Migration {
  // migrate_to skips every entry whose version is at or below the highest one recorded, so
  // versions must rise along the array. An entry given a number below one a database has already
  // applied would never run on that database.
  int version;
  // Points at a string literal with static storage, so the array can be constexpr and nothing has
  // to be freed.
  const char* sql;
};

// Migration 2 seeds ticket_statuses and a ticket_number counter at 1000, and 3, 5 and 7 add their
// own counters at 1000. In 12, IF NOT EXISTS turns the repeated idx_tickets_status and
// idx_sales_created into no-ops. 20 backfills sale_items.unit_cost from each product's cost at
// migration time and leaves lines without a product NULL. 21 rebuilds messages to admit 'sending',
// because SQLite cannot alter a CHECK constraint in place. It copies the rows with their ids,
// drops the old table and renames the new one. It then re-creates both indexes, which went away
// with the dropped table.
constexpr std::array<Migration, 21> kMigrations{{
    {1, R"sql(
CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE employees (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  role TEXT NOT NULL DEFAULT 'technician' CHECK (role IN ('owner', 'manager', 'technician', 'cashier')),
  pin_hash TEXT,
  active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT
);
CREATE TABLE audit_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  employee_id INTEGER REFERENCES employees(id),
  action TEXT NOT NULL,
  entity TEXT,
  entity_id TEXT,
  detail TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX idx_audit_entity ON audit_log(entity, entity_id);
)sql"},
    {2, R"sql(
CREATE TABLE customers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  phone TEXT,
  email TEXT,
  address TEXT,
  notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT
);
CREATE INDEX idx_customers_name ON customers(name);
CREATE TABLE asset_types (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key TEXT NOT NULL UNIQUE,
  label TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE custom_field_defs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  asset_type_id INTEGER NOT NULL REFERENCES asset_types(id) ON DELETE CASCADE,
  key TEXT NOT NULL,
  label TEXT NOT NULL,
  field_type TEXT NOT NULL DEFAULT 'text' CHECK (field_type IN ('text', 'number', 'date', 'select', 'sensitive')),
  options TEXT,
  required INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  UNIQUE (asset_type_id, key)
);
CREATE TABLE assets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  asset_type_id INTEGER REFERENCES asset_types(id),
  name TEXT NOT NULL,
  fields TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT
);
CREATE INDEX idx_assets_customer ON assets(customer_id);
CREATE TABLE ticket_statuses (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key TEXT NOT NULL UNIQUE,
  label TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  is_initial INTEGER NOT NULL DEFAULT 0,
  is_ready INTEGER NOT NULL DEFAULT 0,
  is_terminal INTEGER NOT NULL DEFAULT 0,
  color TEXT NOT NULL DEFAULT 'neutral'
);
INSERT INTO ticket_statuses (key, label, sort_order, is_initial, is_ready, is_terminal, color) VALUES
  ('intake', 'Intake', 10, 1, 0, 0, 'primary'),
  ('diagnosing', 'Diagnosing', 20, 0, 0, 0, 'primary'),
  ('awaiting_approval', 'Awaiting approval', 30, 0, 0, 0, 'warning'),
  ('awaiting_parts', 'Awaiting parts', 40, 0, 0, 0, 'warning'),
  ('in_progress', 'In progress', 50, 0, 0, 0, 'primary'),
  ('ready', 'Ready for pickup', 60, 0, 1, 0, 'success'),
  ('completed', 'Completed', 70, 0, 0, 1, 'neutral'),
  ('cancelled', 'Cancelled', 80, 0, 0, 1, 'danger');
CREATE TABLE tickets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  number INTEGER NOT NULL UNIQUE,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  asset_id INTEGER REFERENCES assets(id),
  status_key TEXT NOT NULL REFERENCES ticket_statuses(key),
  priority TEXT NOT NULL DEFAULT 'normal' CHECK (priority IN ('low', 'normal', 'high', 'urgent')),
  reported_fault TEXT,
  diagnosis TEXT,
  assigned_employee_id INTEGER REFERENCES employees(id),
  promised_at TEXT,
  created_by INTEGER REFERENCES employees(id),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  closed_at TEXT,
  deleted_at TEXT
);
CREATE INDEX idx_tickets_status ON tickets(status_key);
CREATE INDEX idx_tickets_customer ON tickets(customer_id);
CREATE TABLE ticket_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  employee_id INTEGER REFERENCES employees(id),
  kind TEXT NOT NULL,
  from_status TEXT,
  to_status TEXT,
  note TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX idx_ticket_events_ticket ON ticket_events(ticket_id);
CREATE TABLE counters (
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
INSERT INTO counters (name, value) VALUES ('ticket_number', 1000);
)sql"},
    {3, R"sql(
CREATE TABLE suppliers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  phone TEXT,
  email TEXT,
  notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT
);
CREATE TABLE products (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sku TEXT,
  barcode TEXT,
  name TEXT NOT NULL,
  description TEXT,
  kind TEXT NOT NULL DEFAULT 'product' CHECK (kind IN ('product', 'part', 'service')),
  cost REAL NOT NULL DEFAULT 0,
  price REAL NOT NULL DEFAULT 0,
  taxable INTEGER NOT NULL DEFAULT 1,
  track_stock INTEGER NOT NULL DEFAULT 1,
  stock_qty REAL NOT NULL DEFAULT 0,
  reorder_level REAL NOT NULL DEFAULT 0,
  supplier_id INTEGER REFERENCES suppliers(id),
  active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT
);
CREATE INDEX idx_products_name ON products(name);
CREATE INDEX idx_products_barcode ON products(barcode);
CREATE TABLE stock_ledger (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER NOT NULL REFERENCES products(id),
  delta REAL NOT NULL,
  reason TEXT NOT NULL,
  ref_type TEXT,
  ref_id INTEGER,
  note TEXT,
  employee_id INTEGER REFERENCES employees(id),
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX idx_stock_ledger_product ON stock_ledger(product_id);
CREATE TABLE sales (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  number INTEGER NOT NULL UNIQUE,
  customer_id INTEGER REFERENCES customers(id),
  ticket_id INTEGER REFERENCES tickets(id),
  employee_id INTEGER REFERENCES employees(id),
  status TEXT NOT NULL DEFAULT 'completed' CHECK (status IN ('completed', 'refunded', 'void')),
  subtotal REAL NOT NULL DEFAULT 0,
  discount REAL NOT NULL DEFAULT 0,
  tax REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  note TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT
);
CREATE INDEX idx_sales_created ON sales(created_at);
CREATE TABLE sale_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
  product_id INTEGER REFERENCES products(id),
  description TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'product',
  qty REAL NOT NULL DEFAULT 1,
  unit_price REAL NOT NULL DEFAULT 0,
  taxable INTEGER NOT NULL DEFAULT 1,
  line_total REAL NOT NULL DEFAULT 0
);
CREATE INDEX idx_sale_items_sale ON sale_items(sale_id);
CREATE TABLE payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
  method TEXT NOT NULL CHECK (method IN ('cash', 'card', 'bank', 'other')),
  amount REAL NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX idx_payments_sale ON payments(sale_id);
INSERT INTO counters (name, value) VALUES ('sale_number', 1000);
)sql"},
    {4, R"sql(
CREATE TABLE appointments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER REFERENCES customers(id),
  ticket_id INTEGER REFERENCES tickets(id),
  employee_id INTEGER REFERENCES employees(id),
  title TEXT NOT NULL,
  notes TEXT,
  start_at TEXT NOT NULL,
  end_at TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'booked' CHECK (status IN ('booked', 'confirmed', 'arrived', 'completed', 'cancelled', 'no_show')),
  reminder_at TEXT,
  reminder_sent INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT
);
CREATE INDEX idx_appointments_start ON appointments(start_at);
)sql"},
    {5, R"sql(
CREATE TABLE documents (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL CHECK (kind IN ('quote', 'invoice')),
  number INTEGER NOT NULL,
  customer_id INTEGER REFERENCES customers(id),
  ticket_id INTEGER REFERENCES tickets(id),
  employee_id INTEGER REFERENCES employees(id),
  status TEXT NOT NULL DEFAULT 'draft',
  subtotal REAL NOT NULL DEFAULT 0,
  discount REAL NOT NULL DEFAULT 0,
  tax REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  amount_paid REAL NOT NULL DEFAULT 0,
  note TEXT,
  valid_until TEXT,
  due_at TEXT,
  converted_to_id INTEGER REFERENCES documents(id),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT,
  UNIQUE (kind, number)
);
CREATE INDEX idx_documents_kind ON documents(kind, status);
CREATE INDEX idx_documents_customer ON documents(customer_id);
CREATE TABLE document_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  document_id INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  product_id INTEGER REFERENCES products(id),
  description TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'product',
  qty REAL NOT NULL DEFAULT 1,
  unit_price REAL NOT NULL DEFAULT 0,
  taxable INTEGER NOT NULL DEFAULT 1,
  line_total REAL NOT NULL DEFAULT 0
);
CREATE INDEX idx_document_items_doc ON document_items(document_id);
CREATE TABLE document_payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  document_id INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  method TEXT NOT NULL CHECK (method IN ('cash', 'card', 'bank', 'other')),
  amount REAL NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX idx_document_payments_doc ON document_payments(document_id);
INSERT INTO counters (name, value) VALUES ('quote_number', 1000), ('invoice_number', 1000);
)sql"},
    {6, R"sql(
CREATE TABLE job_templates (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  note TEXT,
  active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT
);
CREATE TABLE job_template_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  template_id INTEGER NOT NULL REFERENCES job_templates(id) ON DELETE CASCADE,
  product_id INTEGER REFERENCES products(id),
  description TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'service',
  qty REAL NOT NULL DEFAULT 1,
  unit_price REAL NOT NULL DEFAULT 0,
  taxable INTEGER NOT NULL DEFAULT 1,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_job_template_items_tpl ON job_template_items(template_id);
)sql"},
    {7, R"sql(
CREATE TABLE purchase_orders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  number INTEGER NOT NULL UNIQUE,
  supplier_id INTEGER REFERENCES suppliers(id),
  employee_id INTEGER REFERENCES employees(id),
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'ordered', 'received', 'cancelled')),
  total REAL NOT NULL DEFAULT 0,
  note TEXT,
  expected_at TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  received_at TEXT,
  deleted_at TEXT
);
CREATE INDEX idx_purchase_orders_status ON purchase_orders(status);
CREATE TABLE purchase_order_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  po_id INTEGER NOT NULL REFERENCES purchase_orders(id) ON DELETE CASCADE,
  product_id INTEGER REFERENCES products(id),
  description TEXT NOT NULL,
  qty REAL NOT NULL DEFAULT 1,
  unit_cost REAL NOT NULL DEFAULT 0,
  qty_received REAL NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_purchase_order_items_po ON purchase_order_items(po_id);
INSERT INTO counters (name, value) VALUES ('po_number', 1000);
)sql"},
    {8, "ALTER TABLE employees ADD COLUMN permissions TEXT NOT NULL DEFAULT '{}';"},
    {9, R"sql(
CREATE TABLE attachments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entity_type TEXT NOT NULL,
  entity_id INTEGER NOT NULL,
  data TEXT NOT NULL,
  caption TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT
);
CREATE INDEX idx_attachments_entity ON attachments(entity_type, entity_id);
)sql"},
    {10, R"sql(
CREATE TABLE service_reminders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER REFERENCES customers(id),
  asset_id INTEGER REFERENCES assets(id),
  title TEXT NOT NULL,
  note TEXT,
  due_at TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'done', 'dismissed')),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  deleted_at TEXT
);
CREATE INDEX idx_service_reminders_due ON service_reminders(status, due_at);
)sql"},
    {11, "ALTER TABLE employees ADD COLUMN avatar TEXT NOT NULL DEFAULT '';"},
    {12, R"sql(
CREATE TABLE login_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  employee_id INTEGER REFERENCES employees(id),
  employee_name TEXT NOT NULL,
  role TEXT,
  outcome TEXT NOT NULL CHECK (outcome IN ('success', 'failed', 'locked_out')),
  at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX idx_login_events_at ON login_events(at);
ALTER TABLE employees ADD COLUMN failed_attempts INTEGER NOT NULL DEFAULT 0;
ALTER TABLE employees ADD COLUMN locked INTEGER NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS idx_tickets_status ON tickets(status_key);
CREATE INDEX IF NOT EXISTS idx_tickets_created ON tickets(created_at);
CREATE INDEX IF NOT EXISTS idx_sales_created ON sales(created_at);
CREATE INDEX IF NOT EXISTS idx_sales_status ON sales(status);
)sql"},
    {13, R"sql(
CREATE TABLE messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER REFERENCES customers(id),
  ticket_id INTEGER REFERENCES tickets(id),
  channel TEXT NOT NULL,
  recipient TEXT NOT NULL,
  subject TEXT,
  body TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'queued' CHECK (status IN ('queued', 'sent', 'failed')),
  error TEXT,
  attempts INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  sent_at TEXT
);
CREATE INDEX idx_messages_status ON messages(status);
CREATE INDEX idx_messages_ticket ON messages(ticket_id);
)sql"},
    {14, R"sql(
CREATE TABLE signatures (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL REFERENCES tickets(id),
  kind TEXT NOT NULL CHECK (kind IN ('intake','pickup')),
  signer_name TEXT NOT NULL,
  terms TEXT NOT NULL DEFAULT '',
  image TEXT NOT NULL,
  signed_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX idx_signatures_ticket ON signatures(ticket_id);
)sql"},
    {15, R"sql(
CREATE TABLE card_payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  session_id TEXT NOT NULL UNIQUE,
  amount INTEGER NOT NULL,
  currency TEXT NOT NULL,
  description TEXT,
  reference TEXT,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending','paid','canceled')),
  url TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  paid_at TEXT
);
CREATE INDEX idx_card_payments_status ON card_payments(status);
)sql"},
    {16, "ALTER TABLE service_reminders ADD COLUMN recurrence_months INTEGER;"},
    {17, "ALTER TABLE audit_log ADD COLUMN actor_name TEXT;"},
    {18, "ALTER TABLE card_payments ADD COLUMN reconciled_at TEXT;"},
    {19, R"sql(
ALTER TABLE products ADD COLUMN category TEXT;
CREATE INDEX idx_products_category ON products(category) WHERE category IS NOT NULL;
)sql"},
    {20, R"sql(
ALTER TABLE sale_items ADD COLUMN unit_cost REAL;
UPDATE sale_items SET unit_cost = (SELECT p.cost FROM products p WHERE p.id = sale_items.product_id)
 WHERE unit_cost IS NULL AND product_id IS NOT NULL;
)sql"},
    {21, R"sql(
CREATE TABLE messages_new (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER REFERENCES customers(id),
  ticket_id INTEGER REFERENCES tickets(id),
  channel TEXT NOT NULL,
  recipient TEXT NOT NULL,
  subject TEXT,
  body TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'queued' CHECK (status IN ('queued', 'sending', 'sent', 'failed')),
  error TEXT,
  attempts INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  sent_at TEXT
);
INSERT INTO messages_new (id, customer_id, ticket_id, channel, recipient, subject, body, status, error, attempts, created_at, sent_at)
  SELECT id, customer_id, ticket_id, channel, recipient, subject, body, status, error, attempts, created_at, sent_at FROM messages;
DROP TABLE messages;
ALTER TABLE messages_new RENAME TO messages;
CREATE INDEX idx_messages_status ON messages(status);
CREATE INDEX idx_messages_ticket ON messages(ticket_id);
)sql"},
}};

}  // namespace

// The array size also serves as the newest version, because versions run 1 to 21 with no gaps.
// With 21 entries, migrate passes upto = 21 and every step is eligible.
int schema_version_count() { return static_cast<int>(kMigrations.size()); }

// `upto` lets tests stop a database at an earlier version.
Status migrate_to(Conn& c, int upto) {
  // The ledger is created first, outside any migration, so the MAX query below has a table to read
  // on a brand-new database. IF NOT EXISTS makes this a no-op on every later open. applied_at is
  // filled by its column default, so the insert below names only the version.
  TRY(c.batch(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      "version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL DEFAULT (datetime('now')))"));
  // Zero means nothing is applied yet. On an empty ledger MAX gives NULL, COALESCE turns it into
  // 0, and every version up to `upto` runs.
  int64_t current = 0;
  // The aggregate yields exactly one row even on an empty table, so the no-row case of query_one
  // does not arise here. A successful read replaces the 0 with the highest recorded version.
  if (auto v = c.query_one("SELECT COALESCE(MAX(version), 0) FROM schema_migrations",
                           [](const Row& r) { return r.i64(0); }))
    current = *v;
  // Each step runs in its own transaction. A failure at version N leaves versions 1 to N-1
  // committed and recorded and returns the error, and the next open resumes at N.
  for (const auto& m : kMigrations) {
    // Example: a database at version 12 opened with upto 21 runs 13 through 21. A fresh database
    // with upto 5 runs 1 through 5 and leaves the rest for a later call with a higher bound.
    if (m.version <= current || m.version > upto) continue;
    // SQLite keeps schema changes inside the transaction. If the batch or the ledger insert fails,
    // TRY returns early and the Tx destructor rolls back. So the tables never exist without their
    // version row, and the row never exists without its tables.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // The whole multi-statement text goes to batch in one call, and an error from it ends this
    // migration before its version is recorded.
    TRY(c.batch(m.sql));
    // version is the ledger's primary key; the skip test above keeps an already recorded version
    // from being inserted a second time.
    TRY(c.exec("INSERT INTO schema_migrations (version) VALUES (?1)", m.version));
    // A failed COMMIT rolls back and returns its own error, which ends the loop before any later
    // version is tried.
    TRY(tx.commit());
  }
  // Reached when every selected step committed, or when none was due because the database was
  // already at or past `upto`.
  return {};
}

// Brings the schema to the newest version by using the array size as the bound.
Status migrate(Conn& c) { return migrate_to(c, schema_version_count()); }

}  // namespace corvane::db
