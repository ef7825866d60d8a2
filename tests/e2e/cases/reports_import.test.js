import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';
import { dialog, findByRole, goTo, innerText, walkWizard } from '../support/ui.js';

// The reports page over the sample shop, with its chart and its CSV export, and customers and
// products brought in from CSV files through the import dialog.

let app;
let downloads;
before(async () => {
  // Exports land in the download folder of a home of the test's own.
  const home = await mkdtemp(join(process.env.CORVANE_E2E_WORK ?? '/tmp', 'home-'));
  downloads = join(home, 'downloads');
  await mkdir(downloads);
  await writeFile(join(home, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  app = await startApp({ env: { HOME: home, XDG_CONFIG_HOME: home } });
  await walkWizard(app.browser, { shop: 'Fix It Shop', country: 'IE' });
});
after(async () => {
  await app?.stop();
});

async function call(command, args) {
  const reply = await app.invoke(command, args);
  assert.ok(!('err' in reply), `${command}: ${reply.err}`);
  return reply.ok;
}

const cssText = (b, css) => b.execute((sel) => document.querySelector(sel)?.innerText ?? '', css);

test('the reports page over the sample shop: figures, a bar per day, the CSV export', async () => {
  await call('seed_sample_data', {});
  const b = app.browser;
  await goTo(b, '/reports');
  await (await findByRole(b, 'button', 'Last 30 days')).click();
  await waitFor(async () => (await b.$$('.bar')).length === 30, { message: 'thirty bars' });
  const page = await cssText(b, '.reports-page');
  for (const want of ['Sales', 'Gross profit', 'VAT collected', 'Top sellers', 'Sales by staff', 'Stock at cost'])
    assert.ok(page.includes(want), `the page lacks “${want}”`);
  assert.ok(!/No sales in this period\./.test(page), 'the sample shop has sales');
  assert.ok((await b.$$('.bar[style*="height: max(2px, 0%)"]')).length < 30, 'some day sold something');

  await (await findByRole(b, 'button', 'Export report as CSV')).click();
  const name = await waitFor(async () => (await readdir(downloads)).find((f) => f.endsWith('.csv')), { message: 'the exported file' });
  assert.match(name, /^corvane-report_\d{4}-\d{2}-\d{2}_\d{4}-\d{2}-\d{2}\.csv$/);
  const csv = await waitFor(async () => {
    const text = await readFile(join(downloads, name), 'utf8');
    return text.length > 0 && text;
  });
  assert.ok(csv.startsWith('Corvane — Report\nRange,Last 30 days,'));
  assert.ok(!/^[=+@-]/m.test(csv.split('\n').flatMap((l) => l.split(',')).join('\n')), 'no cell starts a formula');
});

test('customers, then products with a column mapped by hand, imported from CSV files', async () => {
  const b = app.browser;
  const dir = await mkdtemp(join(app.dataHome, 'csv-'));
  const customers = join(dir, 'customers.csv');
  await writeFile(customers, 'Customer Name,Mobile,E-mail,Street\nZelda Quarry,555 0101,zelda@example.com,1 Main St\n\nTom Reilly,,tom@example.com,\n');
  const products = join(dir, 'products.csv');
  await writeFile(products, 'Item,Code,Our price,Cost,Qty\nScreen iPhone 13,SCR-13,89.00,40,4\n"Cable, USB-C",CAB-C,"€ 9,99",2,12\n');

  await goTo(b, '/settings?section=import');
  await (await findByRole(b, 'button', 'Import customers')).click();
  let box = await dialog(b, 'Import customers');
  await (await box.$('input[type="file"]')).addValue(customers);
  await waitFor(async () => (await innerText(b, box)).includes('customers.csv — 2 rows.'), { message: 'the mapping step' });
  await (await findByRole(b, 'button', 'Import 2 customers')).click();
  await waitFor(async () => (await innerText(b, box)).includes('2 added'), { message: 'the summary' });
  await (await findByRole(b, 'button', 'Done')).click();
  const found = (await app.invoke('list_customers', { query: 'Zelda Quarry' })).ok;
  assert.equal(found[0].phone, '555 0101');
  assert.equal(found[0].address, '1 Main St');

  await (await findByRole(b, 'button', 'Import products')).click();
  box = await dialog(b, 'Import products & inventory');
  await (await box.$('input[type="file"]')).addValue(products);
  await waitFor(async () => (await innerText(b, box)).includes('products.csv — 2 rows.'), { message: 'the mapping step' });
  // "Our price" is no heading the dialog knows: the sell price is chosen by hand.
  await (await findByRole(b, 'combobox', 'Sell price')).selectByVisibleText('Our price');
  await waitFor(async () => (await innerText(b, box)).includes('Row 2, Sell price: “€ 9,99” → 999'), { message: 'the misread price flagged' });
  await (await findByRole(b, 'button', 'Import 2 products')).click();
  await waitFor(async () => (await innerText(b, box)).includes('2 added'), { message: 'the summary' });
  const screen = (await app.invoke('list_products', { query: 'SCR-13', lowStockOnly: false, includeArchived: false, category: null })).ok[0];
  assert.equal(screen.price, 89);
  assert.equal(screen.stock_qty, 4);
});
