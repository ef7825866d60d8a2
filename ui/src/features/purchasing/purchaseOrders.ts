import type { Tone } from '../../components/Badge';

// Purchase-order records as the back end sends them, and the editor's rules that do not depend
// on rendering.

export interface POListItem {
  id: number;
  number: number;
  supplier_name: string | null;
  status: string;
  total: number;
  item_count: number;
  created_at: string;
  expected_at: string | null;
}

export interface POItem {
  id: number;
  product_id: number | null;
  description: string;
  qty: number;
  unit_cost: number;
  qty_received: number;
  line_total: number;
}

export interface PODetail {
  id: number;
  number: number;
  supplier_id: number | null;
  supplier_name: string | null;
  supplier_phone: string | null;
  supplier_email: string | null;
  status: string;
  total: number;
  note: string | null;
  expected_at: string | null;
  received_at: string | null;
  created_at: string;
  items: POItem[];
}

const STATUSES: Record<string, { label: string; tone: Tone }> = {
  draft: { label: 'Draft', tone: 'neutral' },
  ordered: { label: 'Ordered', tone: 'primary' },
  received: { label: 'Received', tone: 'success' },
  cancelled: { label: 'Cancelled', tone: 'danger' },
};

/** The label and tone of a status; an unknown key shows itself, neutral. */
export const purchaseOrderStatus = (key: string): { label: string; tone: Tone } =>
  STATUSES[key] ?? { label: key, tone: 'neutral' };

export const STATUS_FILTERS: ReadonlyArray<readonly [string, string]> = [
  ['all', 'All'],
  ['draft', 'Draft'],
  ['ordered', 'Ordered'],
  ['received', 'Received'],
];

/** A line on the editor's screen; `item_id` is null until the order is saved with it. */
export interface EditorLine {
  key: number;
  item_id: number | null;
  product_id: number | null;
  description: string;
  qty: number;
  unit_cost: number;
  qty_received: number;
}

export const outstandingOf = (l: Pick<EditorLine, 'qty' | 'qty_received'>): number => Math.max(0, l.qty - l.qty_received);

export function editorTotals(lines: readonly EditorLine[]) {
  return {
    total: lines.reduce((sum, l) => sum + l.qty * l.unit_cost, 0),
    outstanding: lines.reduce((sum, l) => sum + outstandingOf(l), 0),
    partlyReceived: lines.some((l) => l.qty_received > 0),
  };
}

/** A typed "Receive now" value, held within 0 … what is still outstanding on the line. */
export function clampReceive(text: string, line: Pick<EditorLine, 'qty' | 'qty_received'>): number {
  const n = Number(text);
  if (text.trim() === '' || !Number.isFinite(n)) return 0;
  return Math.min(Math.max(n, 0), outstandingOf(line));
}

/** The lines to book: saved lines with a positive quantity entered. */
export function receiveLines(lines: readonly EditorLine[], entered: Readonly<Record<number, number>>) {
  return lines
    .filter((l): l is EditorLine & { item_id: number } => l.item_id !== null && (entered[l.item_id] ?? 0) > 0)
    .map((l) => ({ item_id: l.item_id, qty: entered[l.item_id] }));
}

/** What "Receive some…" starts with: every saved line's outstanding quantity. */
export function presetReceive(lines: readonly EditorLine[]): Record<number, number> {
  const entered: Record<number, number> = {};
  for (const l of lines) if (l.item_id !== null) entered[l.item_id] = outstandingOf(l);
  return entered;
}

export interface POForm {
  supplier_id: number | null;
  note: string;
  expected_at: string;
}

/** The order as the editor sends it. */
export const newPO = (form: POForm, lines: readonly EditorLine[], employeeId: number | null) => ({
  supplier_id: form.supplier_id,
  employee_id: employeeId,
  note: form.note.trim() === '' ? null : form.note.trim(),
  expected_at: form.expected_at === '' ? null : form.expected_at,
  items: lines.map((l) => ({ product_id: l.product_id, description: l.description, qty: l.qty, unit_cost: l.unit_cost })),
});
