import { describe, expect, it } from 'vitest';
import { paymentSubject } from '../settings/PaymentSettings';
import { paymentFits } from './RecordPaymentModal';

describe('an invoice payment fits its balance', () => {
  const cases = [
    { amount: 30.004, balance: 30, fits: true },
    { amount: 30.01, balance: 30, fits: false },
    { amount: 0, balance: 30, fits: false },
    { amount: -5, balance: 30, fits: false },
    { amount: 12.5, balance: 30, fits: true },
  ];
  it.each(cases)('$amount on $balance: $fits', ({ amount, balance, fits }) => expect(paymentFits(amount, balance)).toBe(fits));
});

describe('what a card payment row names', () => {
  const cases = [
    { reference: 'invoice:4', description: 'Invoice #1001', want: 'invoice:4' },
    { reference: '', description: 'Point of sale', want: '' },
    { reference: null, description: 'Point of sale', want: 'Point of sale' },
    { reference: null, description: null, want: '—' },
  ];
  it.each(cases)('$want', ({ reference, description, want }) => expect(paymentSubject({ reference, description })).toBe(want));
});
