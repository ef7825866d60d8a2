import type { Employee } from './types';

// Mirrors the back end's session checks so pages hide what it would refuse anyway: an owner passes
// everything; anyone else is denied only by the JSON value false under the key.

export type Area =
  | 'repairs'
  | 'customers'
  | 'inventory'
  | 'pos'
  | 'quotes'
  | 'invoices'
  | 'appointments'
  | 'reports'
  | 'settings';

export type Action = 'void_refund' | 'discount' | 'delete';

function deniesKey(permissions: unknown, key: string): boolean {
  if (permissions === null || typeof permissions !== 'object' || Array.isArray(permissions)) return false;
  return Object.prototype.hasOwnProperty.call(permissions, key) && (permissions as Record<string, unknown>)[key] === false;
}

export function canUseArea(employee: Employee | null, area: string | null): boolean {
  if (area === null) return true;
  if (!employee) return false;
  if (employee.role === 'owner') return true;
  return !deniesKey(employee.permissions, area);
}

export function canDoAction(employee: Employee | null, action: string): boolean {
  if (!employee) return false;
  if (employee.role === 'owner') return true;
  return !deniesKey(employee.permissions, `action.${action}`);
}

// Tested in this order, by prefix.
const AREA_PREFIXES: ReadonlyArray<readonly [string, Area]> = [
  ['/tickets', 'repairs'],
  ['/customers', 'customers'],
  ['/inventory', 'inventory'],
  ['/purchase-orders', 'inventory'],
  ['/pos', 'pos'],
  ['/sales', 'pos'],
  ['/quotes', 'quotes'],
  ['/invoices', 'invoices'],
  ['/calendar', 'appointments'],
  ['/reports', 'reports'],
  ['/settings', 'settings'],
];

export function areaForPath(path: string): Area | null {
  for (const [prefix, area] of AREA_PREFIXES) if (path.startsWith(prefix)) return area;
  return null;
}
