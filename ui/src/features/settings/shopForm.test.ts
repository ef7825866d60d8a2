import { describe, expect, it } from 'vitest';
import { auditActionLabel, formatLocalStamp, ratePercent, typedNumber, typedRate } from './shopForm';

describe('shop form conversions', () => {
  it.each([
    [0.0825, 8.25],
    [0.2, 20],
    [0.175, 17.5],
    [0, 0],
  ])('rate %s shows as %s', (rate, shown) => expect(ratePercent(rate)).toBe(shown));

  it.each([
    ['8.25', 0.0825],
    ['', 0],
    ['abc', 0],
    ['  ', 0],
  ])('typed rate "%s" stores %s', (text, rate) => expect(typedRate(text)).toBeCloseTo(rate, 10));

  it('round-trips a typed rate', () => expect(ratePercent(typedRate('8.25'))).toBe(8.25));
  it('reads an empty amount as 0', () => expect(typedNumber('')).toBe(0));

  it.each([
    ['delete_customer', 'Deleted customer'],
    ['import_assets', 'Imported items'],
    ['merge_customers', 'merge customers'],
    ['toString', 'toString'],
  ])('action %s reads %s', (action, label) => expect(auditActionLabel(action)).toBe(label));

  it('reads an audit time as local time', () => {
    const shown = formatLocalStamp('2026-03-04 14:30:00');
    expect(shown).toBe(new Date(2026, 2, 4, 14, 30).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' }));
  });
});
