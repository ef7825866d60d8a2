import { addDays, pad2, toLocalDateText } from '../../lib/dates';

// The business report's ranges, its chart series and its CSV file.

export interface BusinessReport {
  sales: { total: number; count: number; tax: number; discount: number; average: number; cogs: number; profit: number };
  by_day: DayTotal[];
  top_products: { description: string; qty: number; revenue: number; product_id: number | null }[];
  repairs: { opened: number; closed: number; open_now: number };
  employees: { name: string; count: number; total: number; employee_id: number | null }[];
  inventory: { cost_value: number; retail_value: number; low_stock: number };
}

export interface DayTotal {
  date: string;
  total: number;
  count: number;
}

export const PRESETS = [
  ['today', 'Today'],
  ['7d', 'Last 7 days'],
  ['month', 'This month'],
  ['30d', 'Last 30 days'],
  ['custom', 'Custom'],
] as const;

export type PresetKey = (typeof PRESETS)[number][0];

export const presetLabel = (key: PresetKey): string => PRESETS.find(([k]) => k === key)?.[1] ?? key;

/** The dates a preset stands for on a given day; custom takes the two fields as they are. */
export function presetRange(key: PresetKey, today: Date, custom: { from: string; to: string }): { from: string; to: string } {
  const to = toLocalDateText(today);
  switch (key) {
    case 'today':
      return { from: to, to };
    case '7d':
      return { from: toLocalDateText(addDays(today, -6)), to };
    case 'month':
      return { from: `${String(today.getFullYear()).padStart(4, '0')}-${pad2(today.getMonth() + 1)}-01`, to };
    case '30d':
      return { from: toLocalDateText(addDays(today, -29)), to };
    default:
      return custom;
  }
}

export const rangeValid = (r: { from: string; to: string }): boolean => r.from !== '' && r.to !== '' && r.from <= r.to;

const MAX_SERIES_STEPS = 400;
const MAX_FILLED_DAYS = 92;

/** Every day of the range with zero days filled in; a range longer than 92 days shows only its days with sales. */
export function chartDays(from: string, to: string, byDay: readonly DayTotal[]): DayTotal[] {
  const [y, m, d] = from.split('-').map(Number);
  const series: DayTotal[] = [];
  const known = new Map(byDay.map((day) => [day.date, day]));
  for (let i = 0; i < MAX_SERIES_STEPS; i++) {
    // Calendar-day steps in UTC, so no daylight-saving change can skip or repeat a day.
    const day = new Date(Date.UTC(y, m - 1, d + i));
    if (Number.isNaN(day.getTime())) break;
    const date = `${String(day.getUTCFullYear()).padStart(4, '0')}-${pad2(day.getUTCMonth() + 1)}-${pad2(day.getUTCDate())}`;
    if (date > to) break;
    series.push(known.get(date) ?? { date, total: 0, count: 0 });
  }
  return series.length > MAX_FILLED_DAYS ? [...byDay] : series;
}

/** A bar's height as a share of the chart: the best day fills it, and no total below 1 does. */
export function barPercent(total: number, days: readonly DayTotal[]): number {
  const max = Math.max(1, ...days.map((d) => d.total));
  return (total / max) * 100;
}

type Cell = string | number;

// A text a spreadsheet would read as a formula (or that hides one behind a tab or a carriage
// return) gets a leading apostrophe; numbers are written as numbers.
const FORMULA_START = /^[=+\-@\t\r]/;

export function csvCell(cell: Cell): string {
  if (typeof cell === 'number') return String(cell);
  const text = FORMULA_START.test(cell) ? `'${cell}` : cell;
  return /[",\n\r]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

export function reportCsv(report: BusinessReport, preset: PresetKey, from: string, to: string): string {
  const s = report.sales;
  const r = report.repairs;
  const inv = report.inventory;
  const rows: Cell[][] = [
    ['Corvane — Report'],
    ['Range', presetLabel(preset), from, to],
    [],
    ['Summary'],
    ['Sales total', s.total],
    ['Transactions', s.count],
    ['Average sale', s.average],
    ['Gross profit', s.profit],
    ['Cost of goods sold', s.cogs],
    ['Tax collected', s.tax],
    ['Discounts given', s.discount],
    ['Repairs opened', r.opened],
    ['Repairs closed', r.closed],
    ['Open now', r.open_now],
    [],
    ['Sales by day', 'Date', 'Total', 'Count'],
    ...report.by_day.map((d) => ['', d.date, d.total, d.count]),
    [],
    ['Top sellers', 'Item', 'Qty', 'Revenue'],
    ...report.top_products.map((p) => ['', p.description, p.qty, p.revenue]),
    [],
    ['Sales by staff', 'Name', 'Sales', 'Total'],
    ...report.employees.map((e) => ['', e.name, e.count, e.total]),
    [],
    ['Inventory'],
    ['Stock at cost', inv.cost_value],
    ['Stock at retail', inv.retail_value],
    ['Low stock items', inv.low_stock],
  ];
  return rows.map((row) => row.map(csvCell).join(',')).join('\n');
}

export const reportFileName = (from: string, to: string): string => `corvane-report_${from}_${to}.csv`;
