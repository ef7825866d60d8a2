// Times pages in the real window on the benchmark shop: from the change of address to the
// first frame that shows the page's rows, measured inside the page. Each page is opened N
// times (default 10) from the dashboard; prints the median and the slowest.
//   node run.mjs <corvane automation build> <data home with the fixture> [runs]
import { startApp } from '../../tests/e2e/support/app.js';
import { findByRole, goTo, layout } from '../../tests/e2e/support/ui.js';

const [binary, dataHome, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 10);

// Sets the address and resolves, in the page, once `selector` matches at least one element:
// the answer is [ms until the rows are in the document, ms until the next frame after that].
// Under Xvfb the window is drawn in software, so the second figure holds the drawing too.
function timeRoute(b, route, selector) {
  return b.executeAsync(
    (r, sel, done) => {
      const start = performance.now();
      window.location.hash = `#${r}`;
      const check = () => {
        if (document.querySelector(sel)) {
          const ready = performance.now() - start;
          requestAnimationFrame(() => done([ready, performance.now() - start]));
        }
        else if (performance.now() - start > 10000) done([-1, -1]);
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    },
    route,
    selector,
  );
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Resolves once `selector` matches in the page and a further `ms` have passed, so the page's
// own loads are over before a timing starts.
function settle(b, selector, ms) {
  return b.executeAsync(
    (sel, pause, done) => {
      const wait = () => (document.querySelector(sel) ? setTimeout(done, pause) : setTimeout(wait, 20));
      wait();
    },
    selector,
    ms,
  );
}

const app = await startApp({ binary, dataHome });
try {
  const b = app.browser;
  await b.setWindowSize(1200, 800);
  await (await findByRole(b, 'button', /^Olive Owner/)).click();
  await layout(b);
  const pages = [
    ['Repairs list', '/tickets', '.ticket-row'],
    ['Customers list', '/customers', '.customer-card'],
    ['Repair detail', '/tickets/99000', '.timeline-row'],
    ['Inventory', '/inventory', '.product-table tbody tr'],
    ['Sales list', '/sales', '.data-table tbody tr.clickable-row'],
  ];
  // Load each page's module once, so the figures are of the page, not of its first download.
  for (const [, route, sel] of [...pages, ['', '/pos', '.pos-tools']]) {
    await timeRoute(b, route, sel);
    await goTo(b, '/');
  }
  for (const [name, route, sel] of pages) {
    const ready = [];
    const painted = [];
    for (let i = 0; i < runs; i++) {
      await goTo(b, '/');
      // The dashboard's own loads run on the same thread as every command: let them finish.
      await settle(b, '.ticket-row', 500);
      const [r, p] = await timeRoute(b, route, sel);
      ready.push(r);
      painted.push(p);
    }
    if (ready.includes(-1)) throw new Error(`${name}: the rows never showed`);
    const rows = await b.execute((s) => document.querySelectorAll(s).length, sel);
    console.log(
      `${name.padEnd(16)} rows in the page: median ${median(ready).toFixed(0)} ms, slowest ${Math.max(...ready).toFixed(0)} ms;` +
        ` next frame: median ${median(painted).toFixed(0)} ms (${rows} rows)`,
    );
  }
  // A search typed on the Inventory page: from the change of the text to the first painted frame
  // of the new rows, that is the page's pause after typing, the command and the render.
  await goTo(b, '/inventory');
  await settle(b, '.product-table tbody tr', 300);
  const searches = [];
  for (let i = 0; i < runs; i++) {
    await new Promise((r) => setTimeout(r, 1500)); // the rows below the first screenful come in
    const text = i % 2 === 0 ? 'battery 4' : 'screen 2';
    searches.push(
      await b.executeAsync((t, done) => {
        const input = document.querySelector('input[aria-label="Search products"]');
        const start = performance.now();
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, t);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        // The list is replaced as a whole: its first row is a new element once the answer shows.
        const before = document.querySelector('.product-table tbody tr');
        const check = () => {
          const row = document.querySelector('.product-table tbody tr');
          if (row && row !== before) requestAnimationFrame(() => done(performance.now() - start));
          else if (performance.now() - start > 10000) done(-1);
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }, text),
    );
  }
  if (searches.includes(-1)) throw new Error('Inventory search: the rows never showed');
  console.log(
    `${'Inventory search'.padEnd(16)} median ${median(searches).toFixed(1)} ms, slowest ${Math.max(...searches).toFixed(1)} ms (200 ms of it the pause after typing)`,
  );
  // A barcode scanned on the Point of Sale page: the scanner types the code, then Enter. From the
  // Enter to the first painted frame with the new line in the cart, that is the search for the code
  // among the 50,000 products and the render. Each run scans another product (a new line).
  await goTo(b, '/pos');
  await settle(b, '.pos-tile', 500);
  const scans = [];
  for (let i = 0; i < runs; i++) {
    await new Promise((r) => setTimeout(r, 300));
    const code = String(4006000000000 + 1000 * (i % 50) + 1);
    scans.push(
      await b.executeAsync((t, done) => {
        const input = document.querySelector('input[aria-label="Search products"]');
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, t);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        const lines = document.querySelectorAll('.cart-line').length;
        // The Enter comes once the page has taken in the typed code, as the scanner's would.
        requestAnimationFrame(() => {
          const start = performance.now();
          input.form.requestSubmit();
          const check = () => {
            if (document.querySelectorAll('.cart-line').length > lines)
              requestAnimationFrame(() => done(performance.now() - start));
            else if (performance.now() - start > 10000) done(-1);
            else requestAnimationFrame(check);
          };
          requestAnimationFrame(check);
        });
      }, code),
    );
  }
  if (scans.includes(-1)) throw new Error('Barcode scan: the line never showed in the cart');
  console.log(
    `${'Barcode scan'.padEnd(16)} median ${median(scans).toFixed(1)} ms, slowest ${Math.max(...scans).toFixed(1)} ms (Enter to the painted cart line)`,
  );
} finally {
  await app.stop();
}
