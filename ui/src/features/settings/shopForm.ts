// Conversions between the shop-details form and the stored settings.

/** The stored fraction as the percentage shown, to two decimals. */
export const ratePercent = (rate: number): number => Math.round(rate * 10000) / 100;

/** A typed number; empty or not a number is 0. */
export function typedNumber(text: string): number {
  const n = text.trim() === '' ? NaN : Number(text);
  return Number.isFinite(n) ? n : 0;
}

export const typedRate = (text: string): number => typedNumber(text) / 100;

/** The word for tax in the checkbox texts: the shop's label, or "tax" without one. */
export const taxWord = (label: string): string => label || 'tax';

export const AUDIT_ACTION_LABELS: Record<string, string> = {
  backup_database: 'Created backup',
  restore_database: 'Restored backup',
  void_sale: 'Voided sale',
  delete_customer: 'Deleted customer',
  delete_document: 'Deleted document',
  delete_employee: 'Deleted staff member',
  create_employee: 'Added staff member',
  update_employee: 'Edited staff member',
  enable_employee: 'Enabled staff member',
  disable_employee: 'Disabled staff member',
  set_permissions: 'Changed permissions',
  reset_password: 'Reset password',
  update_settings: 'Updated settings',
  archive_product: 'Archived product',
  restore_product: 'Restored product',
  import_customers: 'Imported customers',
  import_products: 'Imported products',
  import_suppliers: 'Imported suppliers',
  import_assets: 'Imported items',
};

export const auditActionLabel = (action: string): string =>
  Object.hasOwn(AUDIT_ACTION_LABELS, action) ? AUDIT_ACTION_LABELS[action] : action.replaceAll('_', ' ');

/** Audit times are stored in local time ("YYYY-MM-DD HH:MM:SS"), so they are read as local, not UTC. */
export function formatLocalStamp(text: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2}))?/.exec(text);
  if (!m) return text;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), Number(m[4]), Number(m[5]), Number(m[6] ?? 0));
  return d.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}
