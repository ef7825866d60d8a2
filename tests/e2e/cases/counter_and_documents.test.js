import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';

import { dialog, findByRole, goTo, innerText, layout, queryAllByRole, signInAs, waitForHash, waitForText, walkWizard } from '../support/ui.js';

// The counter and the paperwork: a cash sale with change and its receipt, a void that only an
// allowed employee is offered, and a quote from a job template that becomes an invoice, is
// part-paid in cash and printed.

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

/** The printable sheet's text once it holds the text wanted (the sheet is asked afresh each time:
 *  the page may replace it while its data arrives). */
async function sheetText(b, want) {
  let seen = '';
  try {
    await waitFor(async () => (seen = await b.execute(() => document.querySelector('.sheet')?.innerText ?? '')).includes(want), {
      message: want,
    });
  } catch {
    throw new Error(`timed out waiting for the sheet to show “${want}”; it shows “${seen}”`);
  }
  return seen;
}

async function signOut(b) {
  await (await findByRole(b, 'button', 'Sign out')).click();
  await findByRole(b, 'heading', 'Who’s using Corvane?');
}

test('a cash sale with change, its receipt and void, then a quote from a template invoiced, part-paid and printed', async () => {
  const b = app.browser;
  let { main } = await walkWizard(b, { shop: 'Fix It Shop', country: 'IE', owner: 'Alex Morgan' });
  const product = await app.invoke('create_product', {
    input: {
      sku: 'CAB-1', barcode: '4006381333931', name: 'USB-C cable', description: null, kind: 'part', cost: 2, price: 10,
      taxable: true, track_stock: true, stock_qty: 5, reorder_level: 0, supplier_id: null, category: null,
    },
  });
  assert.equal(typeof product.ok, 'number', `create_product: ${product.err}`);

  // A scanned barcode puts the cable in the cart; a second unit by the plus button.
  await (await findByRole(b, 'link', 'Point of Sale')).click();
  await waitForText(b, main, 'Add items to start a sale');
  const search = await findByRole(b, 'textbox', 'Search products');
  await search.setValue('4006381333931');
  await b.keys('Enter');
  await waitForText(b, main, 'USB-C cable');
  assert.equal(await search.getValue(), '', 'the search box is cleared after a scan');
  await (await findByRole(b, 'button', 'Increase quantity')).click();
  const charge = await findByRole(b, 'button', 'Charge €24.60'); // 2 × 10.00 + 23 % VAT

  // Cash: 50.00 tendered on 24.60 gives 25.40 change.
  await charge.click();
  const pay = await dialog(b, 'Take payment');
  await waitForText(b, pay, '€24.60');
  const tendered = await b.$('#cash-tendered');
  await tendered.setValue('20');
  const complete = await findByRole(b, 'button', 'Complete sale');
  await waitFor(async () => !(await complete.isEnabled()), { message: 'short cash to block the sale' });
  await tendered.setValue('50');
  await waitForText(b, pay, '€25.40');
  await complete.click();
  const [, saleId] = await waitForHash(b, /^#\/sales\/(\d+)\/receipt$/);
  let text = await sheetText(b, 'Receipt #1001');
  for (const want of ['Fix It Shop', 'USB-C cable', 'Subtotal', '€20.00', 'VAT', '€4.60', '€24.60', 'Cash tendered', '€50.00', 'Change', '€25.40', 'Thank you for your business!'])
    assert.ok(text.includes(want), `the receipt lacks “${want}”`);
  assert.ok(!text.includes('Discount') && !text.includes('Customer:'), 'a walk-in sale without discount');
  const stored = (await app.invoke('get_sale', { id: Number(saleId) })).ok;
  assert.deepEqual(stored.payments, [{ method: 'cash', amount: 24.6 }]);

  // A cashier who may not void sees no void button; the list shows the sale as a walk-in.
  const kim = await app.invoke('create_employee', { input: { name: 'Kim Lo', role: 'cashier', password: 'kim-secret-9' } });
  assert.equal(typeof kim.ok, 'number', `create_employee: ${kim.err}`);
  assert.deepEqual(await app.invoke('set_employee_permissions', { id: kim.ok, permissions: { 'action.void_refund': false } }), { ok: null });
  await goTo(b, '/sales');
  ({ main } = await layout(b));
  await waitForText(b, main, 'Sale #1001');
  assert.ok((await innerText(b, main)).includes('Walk-in'));
  await signOut(b);
  ({ main } = await signInAs(b, 'Kim Lo Cashier', 'kim-secret-9'));
  await goTo(b, `/sales/${saleId}/receipt`);
  await sheetText(b, 'Receipt #1001');
  await findByRole(b, 'button', 'Print');
  assert.equal((await queryAllByRole(b, 'button', 'Void / refund')).length, 0, 'the cashier is offered a void');

  // The owner voids it: the mark shows, the button goes, the stock comes back.
  await goTo(b, '/sales');
  await layout(b);
  await signOut(b);
  await signInAs(b, 'Alex Morgan Owner');
  await goTo(b, `/sales/${saleId}/receipt`);
  await sheetText(b, 'Receipt #1001');
  await (await findByRole(b, 'button', 'Void / refund')).click();
  const ask = await dialog(b, 'Void / refund this sale?');
  await waitForText(b, ask, 'refund it at the card service');
  await (await ask.$('button=Void / refund')).click();
  await sheetText(b, '** VOIDED **');
  assert.equal((await queryAllByRole(b, 'button', 'Void / refund')).length, 0);
  assert.equal((await app.invoke('get_product', { id: product.ok })).ok.stock_qty, 5);
  await goTo(b, '/sales');
  ({ main } = await layout(b));
  await waitForText(b, main, 'Voided');

  // A job template made in Settings.
  await goTo(b, '/settings');
  await waitFor(() => b.execute(() => document.getElementById('templates')?.innerText.includes('Job templates')), {
    message: 'the templates card',
  });
  const templates = await b.$('#templates');
  await waitForText(b, templates, 'No templates yet.');
  await (await templates.$('button=Add')).click();
  const editor = await dialog(b, 'New job template');
  await (await editor.$('#template-name')).setValue('  Screen replacement  ');
  await (await editor.$('input[aria-label="Or add a custom line (e.g. Labour)…"]')).setValue('Labour');
  await (await editor.$('input[aria-label="Price"]')).setValue('40');
  await (await editor.$('button[aria-label="Add line item"]')).click();
  await (await editor.$('button=Create template')).click();
  await waitForText(b, templates, 'Screen replacement');
  await waitForText(b, templates, '1 items · €40.00');

  // A quote from the template, converted to an invoice.
  await (await findByRole(b, 'link', 'Quotes')).click();
  await waitForText(b, main, 'No quotes here');
  await (await main.$('button=New quote')).click();
  await waitForHash(b, /^#\/quotes\/new$/);
  await waitForText(b, main, 'No line items yet.');
  await (await findByRole(b, 'button', 'Template')).click();
  await (await findByRole(b, 'button', /^Screen replacement/)).click();
  await waitFor(async () => (await b.$$('.doc-line')).length === 1, { message: 'the template line' });
  await waitForText(b, main, '€49.20');
  await (await findByRole(b, 'button', 'Create')).click();
  await waitForHash(b, /^#\/quotes\/\d+$/);
  await findByRole(b, 'heading', 'Quote #1001');
  await (await findByRole(b, 'button', 'Convert to invoice')).click();
  const [, invoiceId] = await waitForHash(b, /^#\/invoices\/(\d+)$/);
  await findByRole(b, 'heading', 'Invoice #1001');

  // Part-paid in cash.
  await (await findByRole(b, 'button', 'Record payment')).click();
  const record = await dialog(b, 'Record payment');
  await (await findByRole(b, 'combobox', 'Method')).selectByVisibleText('Cash');
  const amount = await b.$('#payment-amount');
  await amount.setValue('60');
  await waitForText(b, record, 'Amount can’t exceed the €49.20 balance due.');
  await amount.setValue('20');
  await (await findByRole(b, 'button', 'Record €20.00')).click();
  await waitForText(b, main, 'Part-paid');
  await waitForText(b, main, '€29.20');
  assert.equal((await queryAllByRole(b, 'button', 'Save')).length, 0, 'a part-paid invoice is read-only');

  // Printed: the stored figures, the payment, and the web view's print dialog.
  await (await findByRole(b, 'button', 'Print')).click();
  await waitForHash(b, new RegExp(`^#/documents/${invoiceId}/print$`));
  text = await sheetText(b, 'Thank you for your business!');
  for (const want of ['#1001', 'Labour', '€40.00', 'VAT', '€9.20', '€49.20', 'Paid', '€20.00', 'Balance due', '€29.20', 'Cash · ', 'Thank you for your business!'])
    assert.ok(text.includes(want), `the invoice print lacks “${want}”`);
  assert.ok(!text.includes('Bill to') && !text.includes('Discount'));
  await b.execute(() => {
    window.__printed = 0;
    window.print = () => {
      window.__printed += 1;
    };
  });
  await (await findByRole(b, 'button', 'Print')).click();
  await waitFor(async () => (await b.execute(() => window.__printed)) === 1, { message: 'the print dialog' });
});
