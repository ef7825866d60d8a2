import type { LineInput, Product } from '../../lib/salesRecords';

// A card taken for a sale that the back end then refuses would leave money without a sale, so
// what the back end would refuse is asked before the checkout opens: the lines, the customer
// and, when the shop prevents overselling, the stock on hand now.

export interface SaleCheckReads {
  preventOversell: boolean;
  customerExists: (id: number) => Promise<boolean>;
  product: (id: number) => Promise<Pick<Product, 'track_stock' | 'stock_qty'> | null>;
}

const shortest = (n: number): string => String(n);

export async function saleProblem(lines: LineInput[], customerId: number | null, reads: SaleCheckReads): Promise<string | null> {
  if (lines.length === 0) return 'a sale needs at least one item';
  if (lines.some((l) => !(l.qty > 0) || !(l.unit_price >= 0)))
    return "line prices can't be negative and quantities must be greater than zero";
  if (customerId !== null && !(await reads.customerExists(customerId))) return 'The customer of this sale no longer exists.';
  if (!reads.preventOversell) return null;
  // Lines of one product draw on one stock, in cart order, as the back end counts them.
  const left = new Map<number, number>();
  for (const line of lines) {
    if (line.product_id === null) continue;
    if (!left.has(line.product_id)) {
      const p = await reads.product(line.product_id);
      left.set(line.product_id, p && p.track_stock ? p.stock_qty : Number.POSITIVE_INFINITY);
    }
    const onHand = left.get(line.product_id)!;
    if (line.qty > onHand)
      return `Not enough stock for "${line.description}": ${shortest(onHand)} on hand, ${shortest(line.qty)} requested.`;
    left.set(line.product_id, onHand - line.qty);
  }
  return null;
}
