import type { CashExtras, Tender } from '../../lib/salesRecords';

// The payment dialog's arithmetic. Amounts typed by the cashier are rounded to cents before they
// are compared; a total counts as covered within a billionth, and "still owing" starts above half
// a cent, so float noise never blocks a sale nor leaves a cent unpaid.

export const roundCents = (v: number): number => Math.round(v * 100) / 100;
const amountOf = (v: number): number => (Number.isFinite(v) ? v : 0);
const EPS = 1e-9;

export interface SplitRow {
  method: string;
  amount: number;
}

export interface SplitSummary {
  entered: number;
  owing: number;
  change: number;
  nonCash: number;
  tooMuchNonCash: boolean;
  canComplete: boolean;
}

export function splitSummary(rows: SplitRow[], due: number): SplitSummary {
  const entered = roundCents(rows.reduce((sum, r) => sum + amountOf(r.amount), 0));
  const nonCash = roundCents(rows.filter((r) => r.method !== 'cash').reduce((sum, r) => sum + amountOf(r.amount), 0));
  const owing = roundCents(due - entered);
  return {
    entered,
    owing,
    change: Math.max(0, roundCents(entered - due)),
    nonCash,
    tooMuchNonCash: nonCash > due + EPS,
    canComplete: entered >= due - EPS && nonCash <= due + EPS,
  };
}

/** Non-cash rows first, then cash, each taking what is still due: cash absorbs the change. */
export function allocateTenders(rows: SplitRow[], due: number): { tenders: Tender[]; extras: CashExtras | null } {
  const ordered = [...rows.filter((r) => r.method !== 'cash'), ...rows.filter((r) => r.method === 'cash')];
  const tenders: Tender[] = [];
  let remainder = due;
  for (const row of ordered) {
    if (remainder <= 0.005) break;
    const amount = roundCents(amountOf(row.amount));
    if (amount <= 0) continue;
    const take = Math.min(amount, remainder);
    tenders.push({ method: row.method, amount: take });
    remainder = roundCents(remainder - take);
  }
  const cash = roundCents(rows.filter((r) => r.method === 'cash').reduce((sum, r) => sum + amountOf(r.amount), 0));
  const extras = cash > 0 ? { tendered: cash, change: splitSummary(rows, due).change } : null;
  return { tenders, extras };
}

export function singleTender(method: string, tendered: number, due: number) {
  const change = Math.max(0, tendered - due);
  return {
    change,
    canComplete: method !== 'cash' || tendered >= due - EPS,
    tenders: [{ method, amount: due }] as Tender[],
    extras: method === 'cash' ? { tendered: roundCents(tendered), change: roundCents(change) } : null,
  };
}
