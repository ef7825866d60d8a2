import { describe, expect, it } from 'vitest';
import { keepPercentFee, previewFigures } from './cart';
import { discountAmount, taxableBase } from './discount';

const percent = { expedited_fee_mode: 'percent', expedited_fee_amount: 10, expedited_fee_label: '' };
const repair = { kind: 'service', qty: 1, unit_price: 0 };
const fee = (unit_price: number, qty = 1) => ({ kind: 'expedited', qty, unit_price });
const part = (unit_price: number, qty = 1) => ({ kind: 'part', qty, unit_price });

describe('percent fee upkeep', () => {
  const cases = [
    { what: 'a 20.00 part makes the fee 2.00', lines: [repair, fee(0), part(20)], want: 2 },
    { what: 'removing the part sets it back to 0', lines: [repair, fee(2)], want: 0 },
    { what: 'rounded to cents', lines: [fee(0), part(3.33, 3)], want: 1 },
    { what: 'a fee quantity above 1 goes back to 1', lines: [fee(2, 3), part(20)], want: 2 },
    { what: 'only the first fee line is priced', lines: [fee(0), fee(9), part(50)], want: 5 },
  ];
  it.each(cases)('$what', ({ lines, want }) => {
    const kept = keepPercentFee(lines, percent);
    const first = kept.find((l) => l.kind === 'expedited');
    expect(first).toMatchObject({ unit_price: want, qty: 1 });
  });

  it('leaves the lines alone when they agree, for a flat fee and without a fee line', () => {
    const agreed = [fee(2.004), part(20)];
    expect(keepPercentFee(agreed, percent)).toBe(agreed);
    const flat = [fee(0), part(20)];
    expect(keepPercentFee(flat, { ...percent, expedited_fee_mode: 'flat' })).toBe(flat);
    const none = [part(20)];
    expect(keepPercentFee(none, percent)).toBe(none);
  });
});

describe('preview figures', () => {
  const lines = [
    { qty: 2, unit_price: 9.99, taxable: true },
    { qty: 1, unit_price: 5, taxable: false },
  ];
  const cases = [
    { what: 'no discount', mode: 'fixed', value: 0, after: false },
    { what: 'fixed discount, tax before it', mode: 'fixed', value: 10, after: false },
    { what: 'fixed discount, tax after it', mode: 'fixed', value: 10, after: true },
    { what: 'percent discount, tax after it', mode: 'percent', value: 10, after: true },
    { what: 'a percent above 100 takes the whole subtotal', mode: 'percent', value: 150, after: true },
  ];
  it.each(cases)('$what', ({ mode, value, after }) => {
    const subtotal = 24.98;
    const discount = discountAmount(mode, value, subtotal);
    const tax = taxableBase(19.98, subtotal, discount, after) * 0.2;
    const got = previewFigures(lines, mode, value, { tax_rate: 0.2, tax_after_discount: after });
    expect(got.subtotal).toBeCloseTo(subtotal, 9);
    expect(got.discount).toBe(discount);
    expect(got.tax).toBeCloseTo(tax, 9);
    expect(got.total).toBeCloseTo(Math.max(0, subtotal - discount + tax), 9);
  });

  it('a percent discount of 150 on 40 is a discount of 40 and a total of 0', () => {
    const got = previewFigures([{ qty: 1, unit_price: 40, taxable: true }], 'percent', 150, { tax_rate: 0.2, tax_after_discount: true });
    expect(got).toEqual({ subtotal: 40, discount: 40, tax: 0, total: 0 });
  });

  it('keeps the unrounded subtotal of half-cent lines', () => {
    const got = previewFigures([0.125, 0.125].map((p) => ({ qty: 1, unit_price: p, taxable: false })), 'fixed', 0, { tax_rate: 0, tax_after_discount: false });
    expect(got.subtotal).toBe(0.25);
  });
});
