import { describe, expect, it } from 'vitest';
import { formatMoney, formatPercent } from './format';

// The test run uses an English number format, like the web view.
describe('formatMoney', () => {
  const cases: Array<[number, string | undefined, string]> = [
    [-5, '€', '-€5.00'],
    [1234567.891, undefined, '$1,234,567.89'],
    [0, undefined, '$0.00'],
    [1234.5, '£', '£1,234.50'],
    [0.005, undefined, '$0.01'],
    [-0.5, 'Bds$', '-Bds$0.50'],
  ];
  it.each(cases)('%d with %s', (amount, symbol, want) => expect(formatMoney(amount, symbol)).toBe(want));
});

describe('formatPercent', () => {
  const cases: Array<[number, string]> = [
    [0.175, '17.5%'],
    [0.2, '20%'],
    [0.125, '12.5%'],
    [0.07, '7%'],
    [0, '0%'],
    [0.12345, '12.35%'],
    [1, '100%'],
  ];
  it.each(cases)('%d → %s', (fraction, want) => expect(formatPercent(fraction)).toBe(want));
});
