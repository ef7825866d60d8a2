// The CSV import's kinds and fields, how column headings are matched to fields, and how cell
// texts become the rows the back end takes.

export type ImportKind = 'customers' | 'products' | 'suppliers' | 'devices';

export interface ImportField {
  key: string;
  label: string;
  required?: boolean;
  number?: boolean;
  aliases: readonly string[];
}

export interface KindInfo {
  title: string;
  noun: string;
  fields: readonly ImportField[];
}

const f = (key: string, label: string, aliases: string, extra: Partial<ImportField> = {}): ImportField => ({
  key,
  label,
  aliases: aliases.split(', '),
  ...extra,
});
const required = { required: true };
const number = { number: true };

export const KINDS: Record<ImportKind, KindInfo> = {
  customers: {
    title: 'Import customers',
    noun: 'customer',
    fields: [
      f('name', 'Name', 'customer, customer name, full name, client, contact, company', required),
      f('phone', 'Phone', 'mobile, telephone, tel, cell, phone number, contact number'),
      f('email', 'Email', 'e-mail, mail, email address'),
      f('address', 'Address', 'street, street address, addr, location, postal address'),
      f('notes', 'Notes', 'note, comment, comments, memo'),
    ],
  },
  products: {
    title: 'Import products & inventory',
    noun: 'product',
    fields: [
      f('name', 'Name', 'product, item, item name, product name, title', required),
      f('sku', 'SKU / code', 'code, item code, product code, stock code, part number, part no, item number'),
      f('barcode', 'Barcode', 'upc, ean, gtin'),
      f('description', 'Description', 'desc, details, long description'),
      f('price', 'Sell price', 'price, sell, sale price, retail, retail price, unit price, sell price', number),
      f('cost', 'Cost price', 'cost, buy, cost price, wholesale, buy price, unit cost', number),
      f('stock_qty', 'Stock on hand', 'stock, qty, quantity, on hand, stock qty, in stock, quantity on hand', number),
      f('reorder_level', 'Reorder level', 'reorder, reorder level, min, min stock, minimum, reorder point', number),
      f('kind', 'Type', 'type, category'),
    ],
  },
  suppliers: {
    title: 'Import suppliers',
    noun: 'supplier',
    fields: [
      f('name', 'Name', 'supplier, supplier name, vendor, company', required),
      f('phone', 'Phone', 'mobile, telephone, tel, contact number'),
      f('email', 'Email', 'e-mail, mail, email address'),
      f('notes', 'Notes', 'note, comment, comments'),
    ],
  },
  devices: {
    title: 'Import customer devices',
    noun: 'device',
    fields: [
      f('customer_name', 'Customer name', 'customer, client, owner, full name', required),
      f('customer_email', 'Customer email', 'email, e-mail, customer e-mail'),
      f('customer_phone', 'Customer phone', 'phone, mobile, customer mobile, contact number'),
      f('name', 'Device', 'device, item, asset, product, description, device name', required),
      f('asset_type', 'Type', 'type, category, device type, kind'),
      f('serial', 'Serial', 'serial number, serial no, sn'),
      f('imei', 'IMEI', 'imei number'),
      f('brand', 'Brand', 'make, manufacturer'),
      f('model', 'Model', 'model number, model no'),
      f('notes', 'Notes', 'note, comment, condition, comments'),
    ],
  },
};

/** Lower case with everything but a–z and 0–9 taken out: "E-mail", "e mail" and "EMAIL" are one heading. */
export const normaliseHeading = (text: string): string => text.toLowerCase().replace(/[^a-z0-9]/g, '');

/** Field key → heading ("" for skip): each field takes the first heading, in file order, that names it. */
export function guessMapping(fields: readonly ImportField[], headings: readonly string[]): Record<string, string> {
  const normalised = headings.map(normaliseHeading);
  const mapping: Record<string, string> = {};
  for (const field of fields) {
    const names = new Set([field.key, ...field.aliases].map(normaliseHeading));
    const i = normalised.findIndex((h) => names.has(h));
    mapping[field.key] = i < 0 ? '' : headings[i];
  }
  return mapping;
}

export function toNumber(value: unknown): number | null {
  if (value === undefined || value === null) return null;
  const cleaned = String(value).replace(/[^0-9.-]/g, '');
  if (cleaned === '' || cleaned === '-' || cleaned === '.') return null;
  const n = Number.parseFloat(cleaned);
  return Number.isFinite(n) ? n : null;
}

export function toText(value: unknown): string | null {
  if (value === undefined || value === null) return null;
  const text = String(value).trim();
  return text === '' ? null : text;
}

export type CsvRow = Record<string, unknown>;
export type ImportRow = Record<string, string | number | null>;

/** The rows to send: mapped fields converted, skipped ones left out, required ones always a text. */
export function buildRows(fields: readonly ImportField[], mapping: Record<string, string>, rows: readonly CsvRow[]): ImportRow[] {
  return rows.map((row) => {
    const out: ImportRow = {};
    for (const field of fields) {
      const heading = mapping[field.key];
      if (!heading) continue;
      const raw = row[heading];
      out[field.key] = field.number ? toNumber(raw) : toText(raw);
    }
    for (const field of fields) if (field.required) out[field.key] = String(out[field.key] ?? '');
    return out;
  });
}

/**
 * Whether a number cell was read in a way its writer may not mean: a decimal comma ("12,50"
 * reads 1250), accounting brackets ("(5)" reads 5, not −5), or digits dropped after the number
 * ("12-15" reads 12, "1.234.5" reads 1.234).
 */
export function numberNeedsCheck(value: unknown): boolean {
  if (value === undefined || value === null) return false;
  const text = String(value);
  if (toNumber(text) === null) return false;
  if (/\(\s*[^()]*\d[^()]*\)/.test(text)) return true;
  if (/,(\d{1,2}|\d{4,})(?!\d)/.test(text)) return true;
  const cleaned = text.replace(/[^0-9.-]/g, '');
  const leading = /^-?(\d+\.?\d*|\.\d+)/.exec(cleaned)?.[0] ?? '';
  return leading !== cleaned;
}

export interface NumberCheck {
  row: number; // 1-based, as the back end numbers rows
  label: string;
  text: string;
  value: number | null;
}

/** Every number cell of the file, mapped now, that reads differently from how it is written. */
export function numberChecks(fields: readonly ImportField[], mapping: Record<string, string>, rows: readonly CsvRow[]): NumberCheck[] {
  const checks: NumberCheck[] = [];
  rows.forEach((row, i) => {
    for (const field of fields) {
      const heading = mapping[field.key];
      if (!field.number || !heading) continue;
      const raw = row[heading];
      if (numberNeedsCheck(raw)) checks.push({ row: i + 1, label: field.label, text: String(raw), value: toNumber(raw) });
    }
  });
  return checks;
}

/** The first required field without a column, or null when the import can go ahead. */
export function missingRequired(fields: readonly ImportField[], mapping: Record<string, string>): ImportField | null {
  return fields.find((field) => field.required && !mapping[field.key]) ?? null;
}

export const plural = (n: number, noun: string): string => `${n} ${noun}${n === 1 ? '' : 's'}`;
