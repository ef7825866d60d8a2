import CalendarDays from 'lucide-react/icons/calendar-days';
import CornerDownLeft from 'lucide-react/icons/corner-down-left';
import FileText from 'lucide-react/icons/file-text';
import Package from 'lucide-react/icons/package';
import ReceiptText from 'lucide-react/icons/receipt-text';
import User from 'lucide-react/icons/user';
import Wrench from 'lucide-react/icons/wrench';
import { canUseArea } from '../../lib/permissions';
import type { Employee, SearchHit } from '../../lib/types';
import { entryAllowed } from './navigation';
import { SEARCH_PAGES } from './searchPages';

export interface SearchRow {
  kind: string;
  label: string;
  sublabel?: string | null;
  route: string;
}

// Result groups in display order.
export const SEARCH_GROUPS = [
  { kind: 'page', heading: 'Go to', icon: CornerDownLeft },
  { kind: 'customer', heading: 'Customers', icon: User },
  { kind: 'repair', heading: 'Repairs', icon: Wrench },
  { kind: 'product', heading: 'Inventory', icon: Package },
  { kind: 'quote', heading: 'Quotes', icon: FileText },
  { kind: 'invoice', heading: 'Invoices', icon: ReceiptText },
  { kind: 'appointment', heading: 'Appointments', icon: CalendarDays },
] as const;

const MAX_PAGE_ROWS = 6;

export function pageRows(text: string, employee: Employee | null): SearchRow[] {
  const needle = text.trim().toLowerCase();
  if (!needle) return [];
  return SEARCH_PAGES.filter(
    (p) => entryAllowed(employee, p) && `${p.label} ${p.keywords}`.toLowerCase().includes(needle),
  )
    .slice(0, MAX_PAGE_ROWS)
    .map((p) => ({ kind: 'page', label: p.label, route: p.route }));
}

const groupIndex = (kind: string): number => {
  const i = SEARCH_GROUPS.findIndex((g) => g.kind === kind);
  return i < 0 ? SEARCH_GROUPS.length : i;
};

/** Page shortcuts, then the back end's hits the employee may open, ordered by group. */
export function searchRows(text: string, hits: readonly SearchHit[], employee: Employee | null): SearchRow[] {
  const allowedHits = hits
    .filter((h) => canUseArea(employee, h.area))
    .map((h) => ({ kind: h.kind, label: h.label, sublabel: h.sublabel, route: h.route }));
  const rows = [...pageRows(text, employee), ...allowedHits];
  // Array.prototype.sort is stable, so rows keep their order within a group.
  return rows.sort((a, b) => groupIndex(a.kind) - groupIndex(b.kind));
}
