import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp } from '../support/app.js';
import { findByRole, layout, walkWizard } from '../support/ui.js';

const SHOP =
  'Northside Phone & Laptop Repair Centre — Main Street Branch, Open Late Every Day Including Holidays';
const OWNER = 'Maximiliana Alexandra Konstantinopoulou-Vanderbilt';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

// Boxes in the page's own units, with the zoom the scale gives, so they compare with each other.
const box = (b, element) =>
  b.execute((el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, right: r.right, width: r.width, height: r.height };
  }, element);

async function showAtScale(b, percent) {
  await b.execute((p) => localStorage.setItem('corvane.scale', String(p)), percent);
  // A reload applies the stored scale and signs out. Under a zoomed page WebDriver's own click
  // misses its target, so the row is clicked from the page.
  await b.refresh();
  const row = await findByRole(b, 'button', new RegExp(`^${OWNER}`));
  await b.execute((el) => el.click(), row);
  await layout(b);
}

test('long shop and employee names leave every control of the frame usable at 960 × 640', async () => {
  const b = app.browser;
  await walkWizard(b, { shop: SHOP, owner: OWNER });
  await b.setWindowSize(960, 640);

  for (const percent of [100, 200]) {
    await showAtScale(b, percent);
    const at = `at ${percent} %`;
    const frame = await box(b, await b.$('.app-layout'));
    const zoom = await b.execute(() => Number(getComputedStyle(document.documentElement).zoom));
    assert.equal(zoom, percent / 100, at);
    assert.ok(Math.abs(frame.width * zoom - (await b.execute(() => window.innerWidth))) < 2, `${at}: the frame fills the window`);

    // The mark keeps its size; the shop name is cut on one line.
    const mark = await box(b, await b.$('.sidebar-head .app-mark'));
    assert.deepEqual([Math.round(mark.width), Math.round(mark.height)], [36, 36], `${at}: the mark`);
    const shop = await b.$('.sidebar-shop');
    const cut = await b.execute((el) => [el.scrollWidth > el.clientWidth, getComputedStyle(el).textOverflow], shop);
    assert.deepEqual(cut, [true, 'ellipsis'], `${at}: the shop name is cut with an ellipsis`);
    assert.ok((await box(b, shop)).height < 30, `${at}: the shop name stays on one line`);

    // Every control of the top bar is inside the bar, and the bar inside the window.
    const bar = await box(b, await b.$('.top-bar'));
    assert.ok(bar.right <= frame.right + 0.5, `${at}: the top bar ends inside the window`);
    assert.equal(await b.execute(() => { const t = document.querySelector('.top-bar'); return t.scrollWidth - t.clientWidth; }), 0, `${at}: nothing overflows the top bar`);
    const search = await box(b, await findByRole(b, 'combobox', 'Search'));
    const toggle = await box(b, await findByRole(b, 'button', 'Toggle theme'));
    const signOut = await box(b, await findByRole(b, 'button', 'Sign out'));
    for (const [name, r] of Object.entries({ search, toggle, signOut })) {
      assert.ok(r.left >= bar.left && r.right <= bar.right + 0.5, `${at}: ${name} is inside the top bar`);
    }
    assert.ok(search.width >= 110, `${at}: the search box is ${search.width} px wide`);
    assert.ok(search.right <= toggle.left && toggle.right <= signOut.left, `${at}: the controls do not overlap`);
    assert.equal(await (await b.$('.top-bar-user')).getAttribute('title'), OWNER, `${at}: the whole name on hover`);

    // Where the name is shown, it is cut on one line between the theme switch and sign-out.
    const name = await b.$('.top-bar-name');
    if (percent === 100) {
      const shown = await box(b, name);
      assert.ok(shown.height < 30 && shown.left >= toggle.right && shown.right <= signOut.left, `${at}: the name's box`);
      assert.ok(await b.execute((el) => el.scrollWidth > el.clientWidth, name), `${at}: the name is cut`);
    }
  }
});
