import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';
import { findByRole, goTo, innerText, layout, queryAllByRole, waitForText, walkWizard } from '../support/ui.js';

// The stock room: a product from its opening stock through an adjustment, a count, archiving and
// restoring; a supplier; a purchase order written, ordered and received in two deliveries, with
// the stock on the Inventory page following; its printed order and the product's label.

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

const hash = (b) => b.execute(() => window.location.hash);

async function dialog(b, title) {
  return waitFor(
    async () => {
      for (const d of await b.$$('[role="dialog"]')) if ((await innerText(b, d)).startsWith(title)) return d;
      return null;
    },
    { message: `the dialog “${title}”` },
  );
}

/** The form control that a visible label names (number and date fields have no textbox role). */
async function field(b, label) {
  return waitFor(
    async () => {
      const el = await b.execute((text) => {
        const found = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === text);
        return found ? document.getElementById(found.htmlFor) : null;
      }, label);
      return el ?? null;
    },
    { message: `the field “${label}”` },
  );
}

/** Sets a control's value the way typing does, for controls whose typing WebDriver cannot do. */
async function fill(b, element, value) {
  await b.execute(
    (el, v) => {
      const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, v);
      el.dispatchEvent(new Event('input', { bubbles: true }));
    },
    element,
    value,
  );
}

/** The Inventory row of the product, as its rendered text, once it shows. */
async function productRow(b, name, want) {
  let seen = '';
  try {
    return await waitFor(async () => {
      try {
        for (const row of await b.$$('.product-table tbody tr')) {
          seen = await innerText(b, row);
          if (seen.startsWith(name) && (want === undefined || want.test(seen))) return row;
        }
      } catch {
        // the list was replaced while it was read; look again
      }
      return null;
    });
  } catch {
    throw new Error(`no row “${name}” matching ${want}; last seen “${seen}”`);
  }
}

async function stockOnInventory(b, name, stock) {
  await goTo(b, '/inventory');
  await productRow(b, name, new RegExp(`\\t${stock}(\\t|\\s|$)`));
}

test('a product is stocked, counted, archived and restored, then ordered and received in two deliveries', async () => {
  const b = app.browser;
  let { main } = await walkWizard(b, { shop: 'Fix It Shop', country: 'IE' });

  // A product with an opening stock, from the empty catalogue.
  await (await findByRole(b, 'link', 'Inventory')).click();
  await waitForText(b, main, 'No products yet');
  await (await findByRole(b, 'button', 'Add your first product')).click();
  await dialog(b, 'New product');
  const create = await findByRole(b, 'button', 'Create product');
  assert.equal(await create.isEnabled(), false, 'no name yet');
  await (await findByRole(b, 'textbox', 'Name *')).setValue('Screen assembly');
  await (await findByRole(b, 'combobox', 'Type')).selectByVisibleText('Repair part');
  await (await findByRole(b, 'textbox', 'SKU')).setValue('SCR-14');
  await fill(b, await field(b, 'Sell price'), '89');
  await fill(b, await field(b, 'Cost price'), '35.5');
  await fill(b, await field(b, 'Opening stock'), '5');
  await fill(b, await field(b, 'Reorder level'), '2');
  await create.click();
  let row = await productRow(b, 'Screen assembly', /Part\t€89\.00\t5/);
  assert.match(await innerText(b, row), /SCR-14/);
  const [product] = (await app.invoke('list_products', { query: 'Screen' })).ok;

  // Stock added, then counted.
  await (await row.$('button[aria-label="Adjust stock"]')).click();
  await dialog(b, 'Stock — Screen assembly');
  await fill(b, await field(b, 'Quantity'), '3');
  await fill(b, await field(b, 'Note (optional)'), 'Found in the back');
  await (await findByRole(b, 'button', 'Apply')).click();
  row = await productRow(b, 'Screen assembly', /\t8\t/);
  await (await row.$('button[aria-label="Adjust stock"]')).click();
  const count = await dialog(b, 'Stock — Screen assembly');
  await waitForText(b, count, 'Current stock: 8');
  await (await findByRole(b, 'combobox', 'Action')).selectByVisibleText('Set exact count (stock take)');
  await fill(b, await field(b, 'New count'), '2');
  await (await findByRole(b, 'button', 'Apply')).click();
  row = await productRow(b, 'Screen assembly', /\t2\s*Low\t/);

  // Archived after the question, gone from the list, back through “Show archived”.
  await (await row.$('button[aria-label="Archive"]')).click();
  const ask = await dialog(b, 'Archive “Screen assembly”?');
  await waitForText(b, ask, 'You can restore it any time from “Show archived”.');
  await (await ask.$('button=Archive')).click();
  await waitForText(b, await b.$('body'), 'Product archived');
  await waitForText(b, main, 'No products yet');
  assert.equal((await app.invoke('get_product', { id: product.id })).ok, null);
  await (await findByRole(b, 'button', 'Show archived')).click();
  row = await productRow(b, 'Screen assembly', /Archived/);
  await (await row.$('button[aria-label="Restore"]')).click();
  await waitForText(b, await b.$('body'), 'Product restored');
  await (await findByRole(b, 'button', 'Show archived')).click();
  await productRow(b, 'Screen assembly', /^(?![\s\S]*Archived)/);

  // A supplier.
  await (await findByRole(b, 'button', 'Suppliers')).click();
  const suppliers = await dialog(b, 'Suppliers');
  await waitForText(b, suppliers, 'No suppliers yet.');
  await (await suppliers.$('button*=Add supplier')).click();
  await (await findByRole(b, 'textbox', 'Name *')).setValue('  Parts Direct ');
  await (await findByRole(b, 'textbox', 'Phone')).setValue('01 444 1234');
  await (await suppliers.$('form button[type="submit"]')).click();
  await waitForText(b, suppliers, '01 444 1234');
  assert.equal((await app.invoke('list_suppliers', {})).ok[0].name, 'Parts Direct');
  await (await findByRole(b, 'button', 'Close')).click();

  // A purchase order: written, created, marked as ordered.
  await (await findByRole(b, 'button', 'Purchase orders')).click();
  await waitForText(b, main, 'No purchase orders here');
  const newOrder = await queryAllByRole(b, 'button', 'New order');
  assert.equal(newOrder.length, 2, 'the header and the empty card both offer a new order');
  await newOrder[0].click();
  await findByRole(b, 'heading', 'New purchase order');
  await waitForText(b, main, 'No items yet.');
  await (await findByRole(b, 'combobox', 'Supplier')).selectByVisibleText('Parts Direct');
  await fill(b, await field(b, 'Expected date'), '2026-03-01');
  await (await findByRole(b, 'textbox', 'Search products to order')).setValue('Screen');
  await (await findByRole(b, 'button', /^Screen assembly/)).click();
  for (let i = 0; i < 3; i++) await (await findByRole(b, 'button', 'Increase quantity')).click();
  await fill(b, await b.$('textarea[aria-label="Notes"]'), 'Deliver before noon');
  await waitForText(b, main, '€142.00'); // 4 × 35.50
  await (await findByRole(b, 'button', 'Create')).click();
  const [, orderId] = await waitFor(async () => /^#\/purchase-orders\/(\d+)$/.exec(await hash(b)), { message: 'the new order' });
  await findByRole(b, 'heading', 'PO #1001');
  await waitForText(b, main, 'Draft');
  await (await findByRole(b, 'button', 'Mark as ordered')).click();
  await waitForText(b, main, 'Ordered');
  await waitForText(b, main, '0 / 4');

  // The first delivery brings one of the four.
  await (await findByRole(b, 'button', 'Receive some…')).click();
  await waitForText(b, main, 'Enter the quantity arrived for each line, then confirm.');
  const now = await b.$('input[aria-label="Receive now: Screen assembly"]');
  assert.equal(await now.getValue(), '4');
  await fill(b, now, '9');
  await waitFor(async () => (await now.getValue()) === '4', { message: 'the entry held at what is outstanding' });
  await fill(b, now, '1');
  await (await findByRole(b, 'button', 'Confirm received')).click();
  await waitForText(b, main, 'Partially received — 3 item(s) still outstanding.');
  await waitForText(b, main, '1 / 4');
  await stockOnInventory(b, 'Screen assembly', 3);

  // The rest arrives.
  await goTo(b, `/purchase-orders/${orderId}`);
  await (await findByRole(b, 'button', 'Receive all remaining')).click();
  await waitForText(b, main, 'Received — stock updated.');
  await waitForText(b, main, '4 / 4');
  assert.equal((await queryAllByRole(b, 'button', 'Delete')).length, 0, 'a received order offers no delete');
  await stockOnInventory(b, 'Screen assembly', 6);
  await (await findByRole(b, 'button', 'Purchase orders')).click();
  await waitForText(b, main, 'PO #1001');
  assert.match(await innerText(b, main), /PO #1001\tParts Direct\tReceived\t€142\.00\t1 Mar 2026|PO #1001\tParts Direct\tReceived\t€142\.00\tMar 1, 2026/);

  // The printed order, outside the layout.
  await goTo(b, `/purchase-orders/${orderId}`);
  await (await findByRole(b, 'button', 'Print')).click();
  await waitFor(async () => /^#\/purchase-orders\/\d+\/print$/.test(await hash(b)), { message: 'the print page' });
  const sheet = await waitFor(async () => {
    const el = await b.$('.sheet');
    return (await el.isExisting()) && el;
  }, { message: 'the printed order' });
  await waitForText(b, sheet, 'PURCHASE ORDER');
  const printed = await innerText(b, sheet);
  for (const want of ['Fix It Shop', '#1001', 'SUPPLIER', 'Parts Direct', '01 444 1234', 'Screen assembly', '€35.50', '€142.00', 'Deliver before noon'])
    assert.ok(printed.includes(want), `the printed order lacks “${want}”: ${printed}`);
  assert.match(printed, /Expected (1 Mar 2026|Mar 1, 2026)/);
  assert.ok(!printed.includes('Received'), 'the print shows no receipt state');
  await goTo(b, '/purchase-orders/9999/print');
  await waitForText(b, await b.$('body'), 'This purchase order doesn’t exist or has been deleted.');

  // The product's label: name, price, bars and the SKU.
  await goTo(b, '/inventory');
  ({ main } = await layout(b));
  row = await productRow(b, 'Screen assembly');
  await (await row.$('button[aria-label="Print label"]')).click();
  await waitFor(async () => (await b.$$('.label-box svg rect')).length > 10, { message: 'the label with its bars' });
  const label = await innerText(b, await b.$('.label-box'));
  assert.deepEqual(label.split('\n').map((s) => s.trim()).filter(Boolean), ['Screen assembly', '€89.00', 'SCR-14']);
  assert.equal(await (await b.$('.label-box svg')).getAttribute('aria-label'), 'SCR-14');
  await goTo(b, '/labels?type=product&id=9999');
  await waitForText(b, await b.$('body'), 'No product to label: it doesn’t exist or has been archived (restore it to print its label).');
});
