import { describe, expect, it } from 'vitest';
import { defaultDueDate, reminderInput, repeatLabel } from '../components/reminders/reminderText';
import { copiesFrom } from '../features/print/labelSizes';
import { chargeRoute, repairInvoice } from '../features/tickets/invoice';
import { defaultSettings } from '../test/dom';
import { isOverdue } from './overdue';
import type { TicketDetail } from './records';

const statuses = [
  { key: 'in_progress', is_terminal: false },
  { key: 'completed', is_terminal: true },
];
const today = new Date(2026, 0, 5, 9, 30); // "1/5/2026" in this web view's en-CA form

describe('overdue', () => {
  it.each([
    ['2026-01-04', 'in_progress', true],
    ['2026-01-05', 'in_progress', false],
    ['2026-01-04', 'completed', false],
    ['2026-01-04', 'unknown_status', true],
    ['', 'in_progress', false],
  ])('promised %s in %s → %s', (promised, status, want) => expect(isOverdue(promised, status, statuses, today)).toBe(want));
});

describe('reminders', () => {
  it.each([
    [1, 'Monthly'],
    [3, 'Quarterly'],
    [12, 'Yearly'],
    [6, 'Every 6 mo'],
    [2, 'Every 2 mo'],
  ])('repeat %s reads %s', (n, label) => expect(repeatLabel(n)).toBe(label));

  it('is due 182 days ahead as a local date, and sends trimmed text', () => {
    expect(defaultDueDate(today)).toBe('2026-07-06');
    expect(reminderInput(4, { title: ' Service ', note: '  ', due: '2026-07-06', repeat: '' })).toEqual({
      customer_id: 4,
      title: 'Service',
      note: null,
      due_at: '2026-07-06',
      recurrence_months: null,
    });
    expect(reminderInput(null, { title: 'x', note: 'n', due: 'd', repeat: '12' }).recurrence_months).toBe(12);
  });
});

describe('labels', () => {
  it.each([
    ['0', 1],
    ['', 1],
    ['5', 5],
    ['2.7', 2],
    ['-3', 1],
  ])('copies "%s" → %s', (text, n) => expect(copiesFrom(text)).toBe(n));
});

describe('repair invoice', () => {
  const ticket = { id: 9, number: 1042, customer_id: 7, priority: 'urgent' } as TicketDetail;
  it.each([
    ['flat', 25, 25],
    ['percent', 10, 0],
  ])('an urgent repair with a %s fee gets a fee line at %s', (mode, amount, price) => {
    const doc = repairInvoice(ticket, defaultSettings({ expedited_fee_mode: mode, expedited_fee_amount: amount, tax_rate: 0.2 }), 1);
    expect(doc.items.map((l) => [l.description, l.kind, l.unit_price])).toEqual([
      ['Repair #1042', 'service', 0],
      ['Expedited service', 'expedited', price],
    ]);
    expect(doc).toMatchObject({ kind: 'invoice', ticket_id: 9, customer_id: 7, tax_rate: 0.2, note: 'Repair #1042' });
  });
  it('gives a normal repair one line, and charges at the till with its number and priority', () => {
    expect(repairInvoice({ ...ticket, priority: 'high' }, defaultSettings({ expedited_fee_mode: 'flat', expedited_fee_amount: 25 }), null).items).toHaveLength(1);
    expect(chargeRoute({ ...ticket, priority: 'high' })).toBe('/pos?customer=7&ticket=9&ticketNumber=1042&priority=high');
  });
});
