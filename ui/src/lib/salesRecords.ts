// Records of sales, quotes and invoices, card payments and job templates as the back end sends them.

export interface LineInput {
  product_id: number | null;
  description: string;
  kind: string;
  qty: number;
  unit_price: number;
  taxable: boolean;
}

export interface Product {
  id: number;
  sku: string | null;
  barcode: string | null;
  name: string;
  kind: string;
  price: number;
  taxable: boolean;
  track_stock: boolean;
  stock_qty: number;
}

export interface Tender {
  method: string;
  amount: number;
}

export interface CashExtras {
  tendered: number;
  change: number;
}

export interface SaleListItem {
  id: number;
  number: number;
  customer_name: string | null;
  total: number;
  status: string;
  item_count: number;
  created_at: string;
}

export interface SaleDetail {
  id: number;
  number: number;
  customer_id: number | null;
  customer_name: string | null;
  ticket_id: number | null;
  employee_name: string | null;
  status: string;
  subtotal: number;
  discount: number;
  tax: number;
  total: number;
  note: string | null;
  created_at: string;
  items: { description: string; kind: string; qty: number; unit_price: number; line_total: number }[];
  payments: Tender[];
}

export type DocKind = 'quote' | 'invoice';

export interface DocumentListItem {
  id: number;
  kind: DocKind;
  number: number;
  customer_name: string | null;
  status: string;
  total: number;
  amount_paid: number;
  balance: number;
  created_at: string;
  valid_until: string | null;
  due_at: string | null;
  ticket_id: number | null;
}

export interface DocumentDetail {
  id: number;
  kind: DocKind;
  number: number;
  customer_id: number | null;
  customer_name: string | null;
  customer_phone: string | null;
  customer_email: string | null;
  ticket_id: number | null;
  status: string;
  subtotal: number;
  discount: number;
  tax: number;
  total: number;
  amount_paid: number;
  balance: number;
  note: string | null;
  valid_until: string | null;
  due_at: string | null;
  converted_to_id: number | null;
  created_at: string;
  items: (LineInput & { line_total: number })[];
  payments: { method: string; amount: number; created_at: string }[];
}

export interface TemplateListItem {
  id: number;
  name: string;
  note: string | null;
  item_count: number;
  total: number;
}

export interface Template {
  id: number;
  name: string;
  note: string | null;
  items: LineInput[];
}

export interface LineSuggestion {
  description: string;
  unit_price: number;
  taxable: boolean;
}

/** How each tender method reads on a receipt or a printed invoice; anything else shows as stored. */
export const methodLabel = (method: string): string =>
  ({ cash: 'Cash', card: 'Card', bank: 'Bank transfer', other: 'Other' })[method] ?? method;

/** A page-local line with its own id, for lists the user edits. */
export type DraftLine = LineInput & { key: string };

export const draftLine = (line: LineInput): DraftLine => ({
  key: crypto.randomUUID(),
  product_id: line.product_id ?? null,
  description: line.description,
  kind: line.kind,
  qty: line.qty,
  unit_price: line.unit_price,
  taxable: line.taxable,
});

export const lineInput = ({ product_id, description, kind, qty, unit_price, taxable }: LineInput): LineInput => ({
  product_id,
  description,
  kind,
  qty,
  unit_price,
  taxable,
});
