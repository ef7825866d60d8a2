import { expeditedFeeAmount, expeditedFeeEnabled, expeditedFeeLabel, EXPEDITED_LINE_KIND, isExpeditedPriority } from '../../lib/expeditedFee';
import type { TicketDetail } from '../../lib/records';
import type { ShopSettings } from '../../lib/types';

/** The invoice a repair starts: one service line, and the expedited fee for an urgent repair. */
export function repairInvoice(ticket: TicketDetail, settings: ShopSettings, employeeId: number | null) {
  const items = [
    { product_id: null, description: `Repair #${ticket.number}`, kind: 'service', qty: 1, unit_price: 0, taxable: true },
  ];
  if (isExpeditedPriority(ticket.priority) && expeditedFeeEnabled(settings))
    items.push({
      product_id: null,
      description: expeditedFeeLabel(settings),
      kind: EXPEDITED_LINE_KIND,
      qty: 1,
      unit_price: expeditedFeeAmount(settings, 0),
      taxable: settings.expedited_fee_taxable,
    });
  return {
    kind: 'invoice',
    customer_id: ticket.customer_id,
    ticket_id: ticket.id,
    employee_id: employeeId,
    discount: 0,
    tax_rate: settings.tax_rate,
    note: `Repair #${ticket.number}`,
    items,
  };
}

export const chargeRoute = (t: Pick<TicketDetail, 'id' | 'number' | 'customer_id' | 'priority'>): string =>
  `/pos?customer=${t.customer_id}&ticket=${t.id}&ticketNumber=${t.number}&priority=${encodeURIComponent(t.priority)}`;
