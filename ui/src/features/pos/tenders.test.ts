import { describe, expect, it } from 'vitest';
import { allocateTenders, singleTender, splitSummary } from './tenders';

describe('split tenders', () => {
  const cases = [
    {
      what: 'card 30 + cash 50 on 70.00: cash takes the rest and gives change',
      rows: [{ method: 'card', amount: 30 }, { method: 'cash', amount: 50 }],
      due: 70,
      tenders: [{ method: 'card', amount: 30 }, { method: 'cash', amount: 40 }],
      extras: { tendered: 50, change: 10 },
      owing: -10,
      complete: true,
    },
    {
      what: 'cash listed first still comes after card',
      rows: [{ method: 'cash', amount: 50 }, { method: 'card', amount: 30 }],
      due: 70,
      tenders: [{ method: 'card', amount: 30 }, { method: 'cash', amount: 40 }],
      extras: { tendered: 50, change: 10 },
      owing: -10,
      complete: true,
    },
    {
      what: 'card over the amount due cannot complete',
      rows: [{ method: 'card', amount: 80 }],
      due: 70,
      tenders: [{ method: 'card', amount: 70 }],
      extras: null,
      owing: -10,
      complete: false,
    },
    {
      what: 'half a cent short counts as owing nothing once rounded',
      rows: [{ method: 'bank', amount: 40 }, { method: 'cash', amount: 29.995 }],
      due: 70,
      tenders: [{ method: 'bank', amount: 40 }, { method: 'cash', amount: 30 }],
      extras: { tendered: 30, change: 0 },
      owing: 0,
      complete: true,
    },
    {
      what: 'a cent short cannot complete',
      rows: [{ method: 'card', amount: 40 }, { method: 'cash', amount: 29.99 }],
      due: 70,
      tenders: [{ method: 'card', amount: 40 }, { method: 'cash', amount: 29.99 }],
      extras: { tendered: 29.99, change: 0 },
      owing: 0.01,
      complete: false,
    },
    {
      what: 'zero and blank rows are skipped; the walk stops once paid',
      rows: [{ method: 'card', amount: 0 }, { method: 'other', amount: Number.NaN }, { method: 'cash', amount: 70 }, { method: 'cash', amount: 5 }],
      due: 70,
      tenders: [{ method: 'cash', amount: 70 }],
      extras: { tendered: 75, change: 5 },
      owing: -5,
      complete: true,
    },
    {
      what: 'float sums do not leave a fraction owing',
      rows: [{ method: 'card', amount: 0.1 }, { method: 'card', amount: 0.2 }],
      due: 0.3,
      tenders: [{ method: 'card', amount: 0.1 }, { method: 'card', amount: 0.2 }],
      extras: null,
      owing: 0,
      complete: true,
    },
  ];
  it.each(cases)('$what', ({ rows, due, tenders, extras, owing, complete }) => {
    const summary = splitSummary(rows, due);
    expect(summary.owing).toBeCloseTo(owing, 9);
    expect(summary.canComplete).toBe(complete);
    expect(summary.tooMuchNonCash).toBe(summary.nonCash > due + 1e-9);
    expect(allocateTenders(rows, due)).toEqual({ tenders, extras });
  });

  it('owes more than half a cent only when it shows', () => {
    expect(splitSummary([{ method: 'cash', amount: 69.994 }], 70).owing > 0.005).toBe(true);
    expect(splitSummary([{ method: 'cash', amount: 69.996 }], 70).owing > 0.005).toBe(false);
  });
});

describe('single tender', () => {
  const cases = [
    { what: 'cash with change', method: 'cash', tendered: 100, due: 72.5, change: 27.5, complete: true },
    { what: 'cash short', method: 'cash', tendered: 72.49, due: 72.5, change: 0, complete: false },
    { what: 'card needs no tendered amount', method: 'card', tendered: 0, due: 72.5, change: 0, complete: true },
  ];
  it.each(cases)('$what', ({ method, tendered, due, change, complete }) => {
    const single = singleTender(method, tendered, due);
    expect(single.change).toBeCloseTo(change, 9);
    expect(single.canComplete).toBe(complete);
    expect(single.tenders).toEqual([{ method, amount: due }]);
    expect(single.extras).toEqual(method === 'cash' ? { tendered, change: single.change } : null);
  });
});
