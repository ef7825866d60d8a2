import { describe, expect, it } from 'vitest';
import { expeditedFeeAmount, expeditedFeeEnabled, expeditedFeeLabel, isExpeditedPriority } from './expeditedFee';

const fee = (mode: string, amount: number, label = 'Rush job') => ({
  expedited_fee_mode: mode,
  expedited_fee_amount: amount,
  expedited_fee_label: label,
});

describe('expeditedFeeAmount', () => {
  const cases = [
    { what: 'percent rounds to cents', s: fee('percent', 15), base: 99.99, want: 15 },
    { what: 'percent of a round base', s: fee('percent', 10), base: 250, want: 25 },
    { what: 'flat rounds half up', s: fee('flat', 12.345), base: 0, want: 12.35 },
    { what: 'flat ignores the base', s: fee('flat', 20), base: 999, want: 20 },
    { what: 'off', s: fee('off', 20), base: 100, want: 0 },
    { what: 'amount 0', s: fee('flat', 0), base: 100, want: 0 },
    { what: 'negative amount', s: fee('percent', -5), base: 100, want: 0 },
    { what: 'unknown mode', s: fee('double', 5), base: 100, want: 0 },
  ];
  it.each(cases)('$what', ({ s, base, want }) => expect(expeditedFeeAmount(s, base)).toBe(want));
});

describe('the rest of the rule', () => {
  it('is enabled only for flat or percent with an amount above 0', () => {
    expect(expeditedFeeEnabled(fee('flat', 1))).toBe(true);
    expect(expeditedFeeEnabled(fee('percent', 0))).toBe(false);
    expect(expeditedFeeEnabled(fee('off', 10))).toBe(false);
  });
  it('treats only "urgent" as expedited', () => {
    expect(['urgent', 'high', 'Urgent', '', null].map(isExpeditedPriority)).toEqual([true, false, false, false, false]);
  });
  it('falls back to the standard label', () => {
    expect(expeditedFeeLabel(fee('flat', 1, ''))).toBe('Expedited service');
    expect(expeditedFeeLabel(fee('flat', 1, 'Rush job'))).toBe('Rush job');
  });
});
