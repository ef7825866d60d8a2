import { EXPEDITED_LINE_KIND, expeditedFeeAmount } from './expeditedFee';
import { discountAmount, taxableBase } from './discount';
import type { ShopSettings } from './types';

type FeeSettings = Pick<ShopSettings, 'expedited_fee_mode' | 'expedited_fee_amount' | 'expedited_fee_label'>;

interface PricedLine {
  kind: string;
  qty: number;
  unit_price: number;
}

/**
 * A percent fee follows the lines it is charged on: the first fee line is repriced (quantity 1)
 * when it has drifted by half a cent or more. A flat fee, or no fee line, leaves the lines as they are.
 * The same list comes back when nothing changed, so a state update can be skipped.
 */
export function keepPercentFee<L extends PricedLine>(lines: L[], settings: FeeSettings): L[] {
  if (settings.expedited_fee_mode !== 'percent') return lines;
  const at = lines.findIndex((l) => l.kind === EXPEDITED_LINE_KIND);
  if (at < 0) return lines;
  const base = lines.filter((l) => l.kind !== EXPEDITED_LINE_KIND).reduce((sum, l) => sum + l.qty * l.unit_price, 0);
  const fee = expeditedFeeAmount(settings, base);
  const line = lines[at];
  if (Math.abs(line.unit_price - fee) < 0.005 && line.qty === 1) return lines;
  return lines.map((l, i) => (i === at ? { ...l, unit_price: fee, qty: 1 } : l));
}

/** A typed quantity: finite values are kept (at least 1), anything else becomes 1. */
export const cartQty = (value: number): number => (Number.isFinite(value) ? Math.max(1, value) : 1);

export interface PreviewLine {
  qty: number;
  unit_price: number;
  taxable: boolean;
}

export interface Preview {
  subtotal: number;
  discount: number;
  tax: number;
  total: number;
}

/** The live figures of a cart or a draft document; the stored ones may differ by a cent. */
export function previewFigures(
  lines: PreviewLine[],
  mode: string,
  value: number,
  settings: Pick<ShopSettings, 'tax_rate' | 'tax_after_discount'>,
): Preview {
  const subtotal = lines.reduce((sum, l) => sum + l.qty * l.unit_price, 0);
  const discount = discountAmount(mode, value, subtotal);
  const taxable = lines.filter((l) => l.taxable).reduce((sum, l) => sum + l.qty * l.unit_price, 0);
  const tax = taxableBase(taxable, subtotal, discount, settings.tax_after_discount) * settings.tax_rate;
  return { subtotal, discount, tax, total: Math.max(0, subtotal - discount + tax) };
}
