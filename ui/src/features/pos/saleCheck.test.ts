import { describe, expect, it } from 'vitest';
import { saleProblem } from './saleCheck';

const line = (product_id: number | null, qty: number, description = 'Cable') => ({
  product_id,
  description,
  kind: 'part',
  qty,
  unit_price: 5,
  taxable: true,
});
const stock: Record<number, { track_stock: boolean; stock_qty: number }> = {
  1: { track_stock: true, stock_qty: 3 },
  2: { track_stock: false, stock_qty: 0 },
};
const reads = (preventOversell: boolean) => ({
  preventOversell,
  customerExists: async (id: number) => id === 7,
  product: async (id: number) => stock[id] ?? null,
});

describe('the check before a card is charged', () => {
  const cases = [
    { what: 'two lines of one product share its stock', lines: [line(1, 2), line(1, 2)], customer: null, prevent: true, want: 'Not enough stock for "Cable": 1 on hand, 2 requested.' },
    { what: 'oversell allowed by the shop', lines: [line(1, 5)], customer: null, prevent: false, want: null },
    { what: 'untracked and missing products are not counted', lines: [line(2, 9), line(99, 9), line(null, 4)], customer: null, prevent: true, want: null },
    { what: 'a customer that is gone', lines: [line(null, 1)], customer: 8, prevent: false, want: 'The customer of this sale no longer exists.' },
    { what: 'a known customer and enough stock', lines: [line(1, 3)], customer: 7, prevent: true, want: null },
    { what: 'no lines', lines: [], customer: null, prevent: false, want: 'a sale needs at least one item' },
  ];
  it.each(cases)('$what', async ({ lines, customer, prevent, want }) =>
    expect(await saleProblem(lines, customer, reads(prevent))).toBe(want));
});
