import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { test } from 'node:test';
import { newDataHome, startApp } from '../support/app.js';
import {
  findByRole,
  goTo,
  isPressed,
  layout,
  NAV_LABELS,
  namesOfRole,
  signInAs,
  waitForText,
  walkWizard,
} from '../support/ui.js';

test('a fresh start walks the wizard to the signed-in layout', async () => {
  const app = await startApp();
  try {
    const b = app.browser;
    await findByRole(b, 'heading', 'Welcome — let’s set up');
    const card = await b.$('.card');

    // Step 1: a name of blanks is no name.
    const shopName = await findByRole(b, 'textbox', 'Shop name');
    await shopName.setValue('   ');
    assert.equal(await (await findByRole(b, 'button', 'Continue')).isEnabled(), false);
    assert.equal(await (await findByRole(b, 'button', 'Back')).isEnabled(), false);
    await shopName.setValue('Fix It Shop ');
    await (await findByRole(b, 'combobox', 'Country')).selectByAttribute('value', 'IE');
    await waitForText(b, card, 'Sets your currency (EUR) and VAT rate (23%).');
    await (await findByRole(b, 'button', 'Continue')).click();

    // Step 2: the stored default trade is chosen until another is clicked.
    await waitForText(b, card, 'Step 2 of 3: Your trade');
    const other = await findByRole(b, 'button', 'Other / General anything else');
    const computer = await findByRole(b, 'button', 'Computer / Phone laptops, phones, tablets');
    assert.equal(await isPressed(other), true);
    await computer.click();
    assert.equal(await isPressed(computer), true);
    assert.equal(await isPressed(other), false);
    await (await findByRole(b, 'button', 'Continue')).click();

    // Step 3, then back to step 1 and forward again: nothing chosen is lost.
    await findByRole(b, 'textbox', 'Your name');
    await (await findByRole(b, 'button', 'Back')).click();
    await (await findByRole(b, 'button', 'Back')).click();
    assert.equal(await (await findByRole(b, 'textbox', 'Shop name')).getValue(), 'Fix It Shop ');
    assert.equal(await (await findByRole(b, 'combobox', 'Country')).getValue(), 'IE');
    await (await findByRole(b, 'button', 'Continue')).click();
    assert.equal(await isPressed(await findByRole(b, 'button', /^Computer \/ Phone/)), true);
    await (await findByRole(b, 'button', 'Continue')).click();

    const ownerName = await findByRole(b, 'textbox', 'Your name');
    await ownerName.setValue('  ');
    assert.equal(await (await findByRole(b, 'button', 'Finish setup')).isEnabled(), false);
    await ownerName.setValue('  Alex Morgan  ');
    await (await findByRole(b, 'button', 'Finish setup')).click();

    const { nav } = await layout(b);
    assert.deepEqual(await namesOfRole(b, 'link', nav), NAV_LABELS);
    await waitForText(b, await b.$('.sidebar-head'), 'Fix It Shop');
    await waitForText(b, await b.$('.top-bar'), 'Alex Morgan');
    await findByRole(b, 'button', 'Toggle theme');
    await findByRole(b, 'button', 'Sign out');

    // What the wizard stored: the shop name as typed, the owner's trimmed, the trade seeded.
    const boot = await app.invoke('app_bootstrap', {});
    assert.equal(boot.ok.employee_count, 1);
    const want = {
      setup_complete: true,
      shop_name: 'Fix It Shop ',
      country: 'IE',
      currency: 'EUR',
      currency_symbol: '€',
      tax_label: 'VAT',
      tax_rate: 0.23,
      locale: 'en-IE',
      trade_preset: 'computer',
    };
    const stored = Object.fromEntries(Object.keys(want).map((k) => [k, boot.ok.settings[k]]));
    assert.deepEqual(stored, want);
    const staff = await app.invoke('list_employees', {});
    assert.deepEqual(
      staff.ok.map((e) => [e.name, e.role, e.has_pin, e.active]),
      [['Alex Morgan', 'owner', false, true]],
    );
    const types = await app.invoke('list_asset_types', {});
    assert.ok(types.ok?.length > 0, `no item types seeded: ${JSON.stringify(types)}`);
  } finally {
    await app.stop();
  }
});

test('after a restart the sign-in screen lists the owner, one click signs in, and saved settings are there', async () => {
  const dataHome = await newDataHome();
  try {
    const first = await startApp({ dataHome });
    try {
      const b = first.browser;
      await walkWizard(b, { owner: 'Alex Morgan' });
      await goTo(b, '/settings');
      await (await findByRole(b, 'textbox', 'Phone')).setValue('01 555 0199');
      await (await findByRole(b, 'button', 'Save changes')).click();
      await waitForText(b, await b.$('#shop-details'), 'Saved');
    } finally {
      await first.stop();
    }

    const app = await startApp({ dataHome });
    try {
      const b = app.browser;
      await findByRole(b, 'heading', 'Who’s using Corvane?');
      assert.deepEqual(await namesOfRole(b, 'button'), ['Alex Morgan Owner']);
      await signInAs(b, 'Alex Morgan Owner');
      await waitForText(b, await b.$('.top-bar'), 'Alex Morgan');
      await waitForText(b, await b.$('.sidebar-head'), 'Fix It Shop');
      await goTo(b, '/settings');
      const phone = await findByRole(b, 'textbox', 'Phone');
      await waitForText(b, await b.$('#shop-details'), 'Shop name');
      assert.equal(await phone.getValue(), '01 555 0199');
    } finally {
      await app.stop();
    }
  } finally {
    await rm(dataHome, { recursive: true, force: true });
  }
});
