// The live totals of the point-of-sale and document pages. The back end stores the
// authoritative figures; these preview them.

// Math.round takes halves towards positive infinity; applied only to non-negative values
// here, where that agrees with the back end's rounding.
const roundCents = (v: number): number => Math.round(v * 100) / 100;

export type DiscountMode = 'percent' | 'amount';

// The discount the page sends: never negative and never above the subtotal.
export function discountAmount(mode: DiscountMode | string, value: number, subtotal: number): number {
  const amount = mode === 'percent' ? (subtotal * value) / 100 : value;
  const clamped = Math.min(Math.max(amount, 0), Math.max(0, subtotal));
  return roundCents(clamped);
}

// The amount tax is charged on: with tax after discount, the taxable lines carry their share
// of the discount.
export function taxableBase(taxable: number, subtotal: number, discount: number, taxAfterDiscount: boolean): number {
  if (!taxAfterDiscount || subtotal <= 0) return taxable;
  return Math.max(0, taxable - discount * (taxable / subtotal));
}
