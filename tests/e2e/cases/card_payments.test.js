import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';
import { makeTestCa, startCard } from '../support/peers.js';
import { dialog, findByRole, goTo, layout, waitForHash, waitForText, walkWizard } from '../support/ui.js';

// Card payments in the real window against a loopback stand-in of the card service: a counter
// sale split between cash and card, and an invoice part-paid in cash whose rest is charged by card.

let app;
let card;
before(async () => {
  const ca = await makeTestCa();
  card = await startCard(ca);
  app = await startApp({ env: { CORVANE_TEST_PAYMENT_BASE: card.base, CORVANE_TEST_CA_FILE: ca.ca } });
});
after(async () => {
  await app?.stop();
  card?.stop();
});

/** The service opens a checkout with this id, then reports it paid on every status read. */
function checkoutThenPaid(id) {
  return card.answerNext([
    { status: 200, body: JSON.stringify({ id, url: `https://localhost/pay/${id}` }) },
    { status: 200, body: JSON.stringify({ id, payment_status: 'paid', status: 'complete' }) },
  ]);
}

/** Waits through the card dialog: the link is watched, then the payment arrives and it closes. */
async function payThroughDialog(b, amount) {
  const box = await dialog(b, 'Card payment');
  await waitForText(b, box, amount);
  await waitForText(b, box, 'Waiting for payment…');
  await waitForText(b, box, 'Payment received');
  await waitFor(
    () => b.execute(() => ![...document.querySelectorAll('[role="dialog"]')].some((d) => d.innerText.startsWith('Card payment'))),
    { message: 'the card dialog to close' },
  );
}

/** The amount in cents of the last checkout the program asked the service for. */
async function lastCheckoutCents() {
  const made = (await card.requests()).filter((r) => r.method === 'POST');
  const match = /unit_amount(?:%5D|\])=(\d+)/.exec(made.at(-1)?.body ?? '');
  return match && Number(match[1]);
}

test('a split cash and card sale, and an invoice part-paid in cash then charged by card', async () => {
  const b = app.browser;
  let { main } = await walkWizard(b, { shop: 'Fix It Shop', country: 'IE', owner: 'Alex Morgan' });
  assert.deepEqual(await app.invoke('save_payment_config', { config: { enabled: true, secret_key: 'sk_test_e2e' } }), { ok: null });
  const product = await app.invoke('create_product', {
    input: {
      sku: 'CAB-1', barcode: null, name: 'USB-C cable', description: null, kind: 'part', cost: 2, price: 10,
      taxable: true, track_stock: true, stock_qty: 5, reorder_level: 0, supplier_id: null, category: null,
    },
  });
  assert.equal(typeof product.ok, 'number', `create_product: ${product.err}`);

  // 12.30 split: 5.00 in cash, the remaining 7.30 by card.
  await (await findByRole(b, 'link', 'Point of Sale')).click();
  await waitForText(b, main, 'Add items to start a sale');
  await (await findByRole(b, 'textbox', 'Search products')).setValue('USB-C');
  await (await findByRole(b, 'button', /^USB-C cable/)).click();
  await (await findByRole(b, 'button', 'Charge €12.30')).click();
  const pay = await dialog(b, 'Take payment');
  await (await pay.$('input[type="checkbox"]')).click();
  await (await pay.$('input[aria-label="Tender amount"]')).setValue('5');
  await (await pay.$('button=Add tender')).click();
  await waitFor(async () => (await pay.$$('input[aria-label="Tender amount"]')).length === 2, { message: 'the card tender' });
  const methods = await pay.$$('select[aria-label="Tender method"]');
  assert.equal(await methods[1].getValue(), 'card');
  assert.equal(await (await pay.$$('input[aria-label="Tender amount"]'))[1].getValue(), '7.3');
  await checkoutThenPaid('cs_e2e_sale');
  await (await findByRole(b, 'button', 'Complete sale')).click();
  await payThroughDialog(b, '€7.30');
  const [, saleId] = await waitForHash(b, /^#\/sales\/(\d+)\/receipt$/);
  assert.equal(await lastCheckoutCents(), 730);
  const sale = (await app.invoke('get_sale', { id: Number(saleId) })).ok;
  const tenders = [...sale.payments].sort((x, y) => x.method.localeCompare(y.method));
  assert.deepEqual(tenders, [{ method: 'card', amount: 7.3 }, { method: 'cash', amount: 5 }]);
  assert.equal(sale.total, 12.3);
  assert.equal((await app.invoke('get_product', { id: product.ok })).ok.stock_qty, 4);

  // An invoice of 40.00 with 15.00 paid in cash: the card is charged the 25.00 left.
  const made = await app.invoke('create_document', {
    doc: {
      kind: 'invoice', customer_id: null, ticket_id: null, employee_id: null, discount: 0, tax_rate: 0.23,
      items: [{ product_id: null, description: 'Labour', kind: 'service', qty: 1, unit_price: 40, taxable: false }],
      note: null, valid_until: null, due_at: null,
    },
  });
  assert.equal(typeof made.ok, 'number', `create_document: ${made.err}`);
  const invoiceId = made.ok;
  assert.deepEqual(await app.invoke('set_document_status', { id: invoiceId, status: 'sent' }), { ok: null });
  assert.deepEqual(await app.invoke('record_document_payment', { documentId: invoiceId, method: 'cash', amount: 15 }), { ok: null });
  await goTo(b, `/invoices/${invoiceId}`);
  ({ main } = await layout(b));
  const number = (await app.invoke('get_document', { id: invoiceId })).ok.number;
  await findByRole(b, 'heading', `Invoice #${number}`);
  await waitForText(b, main, 'Part-paid');
  await checkoutThenPaid('cs_e2e_invoice');
  await (await findByRole(b, 'button', 'Charge card')).click();
  await payThroughDialog(b, '€25.00');
  assert.equal(await lastCheckoutCents(), 2500);
  await waitFor(async () => (await app.invoke('get_document', { id: invoiceId })).ok.status === 'paid', {
    message: 'the invoice to be paid',
  });
  const invoice = (await app.invoke('get_document', { id: invoiceId })).ok;
  assert.equal(invoice.amount_paid, 40);
  assert.equal(invoice.balance, 0);
  await waitFor(async () => (await b.$$('button=Charge card')).length === 0, { message: 'no charge button on a paid invoice' });
});
