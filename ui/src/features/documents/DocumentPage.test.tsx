import { useEffect, type ReactNode } from 'react';
import { MemoryRouter, Route, Routes } from 'react-router-dom';
import { afterEach, describe, expect, it } from 'vitest';
import { AppProvider, useApp } from '../../app/provider';
import type { DocumentDetail } from '../../lib/salesRecords';
import type { Employee } from '../../lib/types';
import { cleanup, defaultSettings, fakeBridge, render, settle, text } from '../../test/dom';
import { DocumentPage } from './DocumentPage';

afterEach(cleanup);

const cashier: Employee = {
  id: 2,
  name: 'Kim',
  role: 'cashier',
  has_pin: false,
  active: true,
  permissions: {},
  avatar: '',
  locked: false,
};

function SignedIn({ as, children }: { as: Employee; children: ReactNode }) {
  const { currentUser, signIn } = useApp();
  useEffect(() => signIn(as), [as, signIn]);
  return currentUser ? children : null;
}

const invoice = (over: Partial<DocumentDetail> = {}): DocumentDetail => ({
  id: 5,
  kind: 'invoice',
  number: 1001,
  customer_id: null,
  customer_name: null,
  customer_phone: null,
  customer_email: null,
  ticket_id: null,
  status: 'partial',
  subtotal: 100,
  discount: 0,
  tax: 10,
  total: 110,
  amount_paid: 20,
  balance: 90,
  note: null,
  valid_until: null,
  due_at: '2027-01-05',
  converted_to_id: null,
  created_at: '2026-12-01 10:00:00',
  items: [{ product_id: null, description: 'Labour', kind: 'service', qty: 1, unit_price: 100, taxable: true, line_total: 100 }],
  payments: [{ method: 'cash', amount: 20, created_at: '2026-12-01 10:05:00' }],
  ...over,
});

async function open(doc: DocumentDetail | null, employee: Employee, route = '/invoices/5') {
  const calls = fakeBridge((command) => {
    switch (command) {
      case 'app_bootstrap':
        // Today's rate differs from the one the invoice was stored with.
        return { settings: defaultSettings({ tax_rate: 0.25, tax_label: 'VAT' }), employee_count: 1, app_version: '1' };
      case 'get_document':
        return doc;
      case 'payment_enabled':
        return true;
      case 'reconcile_document_payments':
        return 0;
      case 'list_products':
      case 'line_item_suggestions':
        return [];
      default:
        return null;
    }
  });
  await render(
    <AppProvider>
      <SignedIn as={employee}>
        <MemoryRouter initialEntries={[route]}>
          <Routes>
            <Route path="/invoices/:id" element={<DocumentPage kind="invoice" />} />
            <Route path="/quotes/:id" element={<DocumentPage kind="quote" />} />
          </Routes>
        </MemoryRouter>
      </SignedIn>
    </AppProvider>,
  );
  await settle(50);
  return calls;
}

const buttons = () => [...document.querySelectorAll('button')].map((b) => b.textContent?.trim());

describe('the invoice page', () => {
  it('shows the stored figures of an invoice past its draft, not a preview at today’s rate', async () => {
    await open(invoice(), cashier);
    const page = text();
    expect(page).toContain('$110.00'); // stored total; 25 % on 100 would preview 125.00
    expect(page).not.toContain('$125.00');
    expect(page).toContain('$90.00');
    expect(buttons()).toContain('Charge card');
    expect(buttons()).toContain('Record payment');
    expect(buttons()).not.toContain('Save');
  });

  it('offers Charge card only to an employee with the point of sale', async () => {
    await open(invoice(), { ...cashier, permissions: { pos: false } });
    expect(buttons()).toContain('Record payment');
    expect(buttons()).not.toContain('Charge card');
    expect(buttons()).not.toContain('Check for payment');
  });

  it('previews a draft at the shop’s rate and offers no payment on a zero balance', async () => {
    await open(invoice({ status: 'draft', amount_paid: 0, balance: 0, tax: 10, total: 110 }), cashier);
    expect(text()).toContain('$125.00');
    expect(buttons()).not.toContain('Record payment');
    expect(buttons()).toContain('Save');
  });

  it('starts a new quote empty and editable', async () => {
    await open(null, cashier, '/quotes/new');
    expect(text()).toContain('New quote');
    expect(text()).toContain('No line items yet.');
    expect(buttons()).toContain('Create');
  });
});
