// Catalogue records as the back end sends them, and the rules of the product form and the stock
// dialog that do not depend on rendering.

export type ProductKind = 'product' | 'part' | 'service';

export interface Product {
  id: number;
  sku: string | null;
  barcode: string | null;
  name: string;
  description: string | null;
  kind: ProductKind | string;
  cost: number;
  price: number;
  taxable: boolean;
  track_stock: boolean;
  stock_qty: number;
  reorder_level: number;
  supplier_id: number | null;
  supplier_name: string | null;
  low_stock: boolean;
  archived: boolean;
  category: string | null;
}

export interface Supplier {
  id: number;
  name: string;
  phone: string | null;
  email: string | null;
  notes: string | null;
}

/** The product form as held on screen: texts as typed, numbers as numbers. */
export interface ProductInput {
  sku: string;
  barcode: string;
  name: string;
  description: string;
  kind: string;
  cost: number;
  price: number;
  taxable: boolean;
  track_stock: boolean;
  stock_qty: number;
  reorder_level: number;
  supplier_id: number | null;
  category: string;
}

export const KIND_LABELS: Record<string, string> = { product: 'Product', part: 'Part', service: 'Service' };

export const KIND_CHOICES: ReadonlyArray<readonly [string, string]> = [
  ['product', 'Retail product'],
  ['part', 'Repair part'],
  ['service', 'Service / labour'],
];

export const productForm = (p?: Product | null): ProductInput => ({
  sku: p?.sku ?? '',
  barcode: p?.barcode ?? '',
  name: p?.name ?? '',
  description: p?.description ?? '',
  kind: p?.kind ?? 'product',
  cost: p?.cost ?? 0,
  price: p?.price ?? 0,
  taxable: p?.taxable ?? true,
  track_stock: p?.track_stock ?? true,
  stock_qty: p?.stock_qty ?? 0,
  reorder_level: p?.reorder_level ?? 0,
  supplier_id: p?.supplier_id ?? null,
  category: p?.category ?? '',
});

/** What the form sends: everything as held, except that a service never tracks stock. */
export const productInput = (form: ProductInput): ProductInput => ({
  ...form,
  track_stock: form.kind === 'service' ? false : form.track_stock,
});

/** A number field's value: what is typed, read as a number; an empty or unreadable field is 0. */
export function numberFrom(text: string): number {
  const n = Number(text);
  return text.trim() === '' || !Number.isFinite(n) ? 0 : n;
}

/** Whether the row shows a stock figure and the stock button. */
export const tracksStock = (p: Pick<Product, 'kind' | 'track_stock'>): boolean => p.kind !== 'service' && p.track_stock;

export type StockMode = 'add' | 'remove' | 'set';

export const STOCK_MODES: ReadonlyArray<readonly [StockMode, string]> = [
  ['add', 'Add stock (receive)'],
  ['remove', 'Remove stock'],
  ['set', 'Set exact count (stock take)'],
];

/** The ledger movement of the stock dialog: q is the typed number, stock the product's stock. */
export function stockChange(mode: StockMode, q: number, stock: number): { delta: number; reason: string } {
  if (mode === 'add') return { delta: q, reason: 'receive' };
  if (mode === 'remove') return { delta: -q, reason: 'adjust' };
  return { delta: q - stock, reason: 'stocktake' };
}

/** The dialog's note: trimmed, or none when blank. */
export const stockNote = (text: string): string | null => (text.trim() === '' ? null : text.trim());

/** Phone and e-mail of a supplier row, the empty ones left out. */
export const supplierContact = (s: Pick<Supplier, 'phone' | 'email'>): string =>
  [s.phone, s.email].filter((part) => part).join(' · ');
