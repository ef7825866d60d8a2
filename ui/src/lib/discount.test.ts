import { describe, expect, it } from 'vitest';
import { discountAmount, taxableBase } from './discount';

describe('discountAmount', () => {
  const cases = [
    { what: 'percent of the subtotal', mode: 'percent', value: 10, subtotal: 99.99, want: 10 },
    { what: 'percent above 100 stops at the subtotal', mode: 'percent', value: 150, subtotal: 40, want: 40 },
    { what: 'an amount as given', mode: 'amount', value: 5, subtotal: 40, want: 5 },
    { what: 'an amount above the subtotal', mode: 'amount', value: 50, subtotal: 40, want: 40 },
    { what: 'a negative amount', mode: 'amount', value: -5, subtotal: 40, want: 0 },
    { what: 'a negative subtotal', mode: 'amount', value: 5, subtotal: -10, want: 0 },
    { what: 'rounded to cents', mode: 'amount', value: 2.345, subtotal: 40, want: 2.35 },
    { what: 'percent rounded to cents', mode: 'percent', value: 12.5, subtotal: 0.99, want: 0.12 },
  ];
  it.each(cases)('$what', ({ mode, value, subtotal, want }) => expect(discountAmount(mode, value, subtotal)).toBe(want));
});

describe('taxableBase', () => {
  const cases = [
    { what: 'flag off', taxable: 60, subtotal: 100, discount: 10, after: false, want: 60 },
    { what: 'taxable share of the discount', taxable: 60, subtotal: 100, discount: 10, after: true, want: 54 },
    { what: 'zero subtotal', taxable: 0, subtotal: 0, discount: 10, after: true, want: 0 },
    { what: 'never below zero', taxable: 10, subtotal: 10, discount: 15, after: true, want: 0 },
    { what: 'nothing taxable', taxable: 0, subtotal: 40, discount: 5, after: true, want: 0 },
  ];
  it.each(cases)('$what', ({ taxable, subtotal, discount, after, want }) =>
    expect(taxableBase(taxable, subtotal, discount, after)).toBe(want));

  it('previews the document example', () => {
    const subtotal = 2 * 9.99 + 5;
    const base = taxableBase(2 * 9.99, subtotal, discountAmount('amount', 10, subtotal), true);
    expect(base).toBeCloseTo(11.9816, 4);
  });
});
