// Permission keys as the staff card shows and writes them: a key is only ever written as an
// explicit true or false, and an absent key counts as allowed.

export const AREA_LABELS: ReadonlyArray<readonly [string, string]> = [
  ['repairs', 'Repairs'],
  ['customers', 'Customers'],
  ['inventory', 'Inventory & purchasing'],
  ['pos', 'Point of Sale'],
  ['quotes', 'Quotes'],
  ['invoices', 'Invoices'],
  ['appointments', 'Appointments'],
  ['reports', 'Reports'],
  ['settings', 'Settings'],
];

export const ACTION_LABELS: ReadonlyArray<readonly [string, string]> = [
  ['void_refund', 'Void / refund sales'],
  ['discount', 'Apply discounts'],
  ['delete', 'Delete records'],
];

const asObject = (permissions: unknown): Record<string, unknown> =>
  permissions !== null && typeof permissions === 'object' && !Array.isArray(permissions)
    ? (permissions as Record<string, unknown>)
    : {};

export const allowed = (permissions: unknown, key: string): boolean => asObject(permissions)[key] !== false;

export const toggled = (permissions: unknown, key: string): Record<string, unknown> => ({
  ...asObject(permissions),
  [key]: !allowed(permissions, key),
});

export const MAX_PHOTO_BYTES = 1024 * 1024;

export const roleLabel = (role: string): string => (role ? role[0].toUpperCase() + role.slice(1) : role);
