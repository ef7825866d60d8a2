import assert from 'node:assert/strict';
import { mkdtemp, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';
import { findByRole, goTo, innerText, layout, queryAllByRole, waitForText, walkWizard } from '../support/ui.js';

// One day at the counter, through the pages a shop's staff use most: a customer, a repair with
// its item's fields, the repair's own page, its job sheet and label, the settings and the log.

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

const hash = (b) => b.execute(() => window.location.hash);

async function waitForHash(b, pattern) {
  return waitFor(async () => pattern.exec(await hash(b)), { message: `an address like ${pattern}` });
}

/** The one open dialog, once it shows its title. */
async function dialog(b, title) {
  return waitFor(
    async () => {
      for (const d of await b.$$('[role="dialog"]')) if ((await innerText(b, d)).startsWith(title)) return d;
      return null;
    },
    { message: `the dialog “${title}”` },
  );
}

async function pick(b, name, value) {
  await (await findByRole(b, 'combobox', name)).selectByVisibleText(value);
}

/** A small PNG drawn by the page itself, saved where the file picker can read it. */
async function photoFile(b) {
  const dataUrl = await b.execute(() => {
    const c = document.createElement('canvas');
    c.width = 40;
    c.height = 30;
    const ctx = c.getContext('2d');
    ctx.fillStyle = '#2a7';
    ctx.fillRect(0, 0, 40, 30);
    return c.toDataURL('image/png');
  });
  const dir = await mkdtemp(join(app.dataHome, 'photo-'));
  const path = join(dir, 'front.png');
  await writeFile(path, Buffer.from(dataUrl.split(',')[1], 'base64'));
  return path;
}

test('a customer and a repair from intake to the job sheet, then settings and the sign-in log', async () => {
  const b = app.browser;
  let { main } = await walkWizard(b, { shop: 'Fix It Shop', country: 'IE' });

  // The dashboard of a fresh shop: zero counts and both empty texts; the tiles whose commands
  // are not there yet keep their first value.
  await waitForText(b, main, 'Today at a glance');
  await waitForText(b, main, 'No active repairs. Create one from the Repairs tab.');
  await waitForText(b, main, 'No open reminders. Add one from a customer.');
  await waitForText(b, main, 'Sales today (0)');
  assert.match(await innerText(b, main), /€0\.00/);

  // A new customer from the list page.
  await (await findByRole(b, 'link', 'Customers')).click();
  await waitForText(b, main, 'No customers yet');
  await (await findByRole(b, 'button', 'New customer')).click();
  const form = await dialog(b, 'New customer');
  const create = await findByRole(b, 'button', 'Create customer');
  assert.equal(await create.isEnabled(), false);
  await (await findByRole(b, 'textbox', 'Name *')).setValue('Dana Quinn');
  await (await findByRole(b, 'textbox', 'Phone')).setValue('+353 (1) 555-0199');
  await (await form.$('input[type="email"]')).setValue('dana@example.com?cc=x@evil.test');
  await create.click();
  await waitForHash(b, /^#\/customers\/(\d+)$/);
  await findByRole(b, 'heading', 'Dana Quinn');
  const call = await findByRole(b, 'link', 'Call');
  assert.equal(await call.getAttribute('href'), 'tel:%2B35315550199');
  const mail = await findByRole(b, 'link', 'Email');
  assert.equal(await mail.getAttribute('href'), 'mailto:dana%40example.com%3Fcc%3Dx%40evil.test');
  await waitForText(b, main, 'Devices (0)');
  await waitForText(b, main, 'No devices yet. Start a repair to add one.');

  // A repair for a new device of a seeded type, with its custom fields.
  await (await findByRole(b, 'button', 'New repair')).click();
  const repair = await dialog(b, 'New repair');
  await waitFor(async () => (await queryAllByRole(b, 'combobox', 'Device type')).length === 1, { message: 'the type choice' });
  const book = await findByRole(b, 'button', 'Create repair ticket');
  assert.equal(await book.isEnabled(), false, 'no device name yet');
  await pick(b, 'Device type', 'Laptop / Desktop');
  await (await findByRole(b, 'textbox', 'Device name / label *')).setValue('ThinkPad T14');
  const passcode = await repair.$('input[type="password"]');
  await passcode.setValue('2468');
  await (await findByRole(b, 'textbox', 'Serial number')).setValue('SN-77');
  await (await findByRole(b, 'textbox', 'Reported fault')).setValue('Does not charge');
  await pick(b, 'Priority', 'Urgent');
  await book.click();
  const [, ticketId] = await waitForHash(b, /^#\/tickets\/(\d+)$/);
  await findByRole(b, 'heading', 'Repair #1001');

  // The repair's own page: the item's fields with the passcode hidden, a status change, a note.
  await waitForText(b, main, 'ThinkPad T14');
  await waitForText(b, main, 'SN-77');
  assert.ok(!(await innerText(b, main)).includes('2468'), 'the passcode shows on screen');
  await waitForText(b, main, '••••');
  await pick(b, 'Status', 'Ready for pickup');
  await waitForText(b, main, 'Status changed from Intake to Ready for pickup');
  await (await findByRole(b, 'textbox', 'Note')).setValue('Charger port replaced');
  await (await findByRole(b, 'button', 'Add note')).click();
  await waitFor(async () => (await innerText(b, main)).indexOf('Charger port replaced') < (await innerText(b, main)).indexOf('Status changed'), {
    message: 'the note at the top of the timeline',
  });

  // The customer signs for the collection on the pad.
  await (await findByRole(b, 'button', 'Collection')).click();
  const pad = await dialog(b, 'Collection signature');
  await waitForText(b, pad, 'I confirm I have collected my device from Fix It Shop');
  const save = await findByRole(b, 'button', 'Save signature');
  assert.equal(await save.isEnabled(), false, 'nothing drawn yet');
  const canvas = await pad.$('canvas');
  await b
    .action('pointer', { parameters: { pointerType: 'mouse' } })
    .move({ origin: canvas, x: -80, y: 0 })
    .down()
    .move({ origin: canvas, x: 0, y: 20, duration: 50 })
    .move({ origin: canvas, x: 80, y: -10, duration: 50 })
    .up()
    .perform();
  await waitFor(() => save.isEnabled(), { message: 'the pad to take the stroke' });
  await save.click();
  await waitForText(b, main, '✓ Collection signed');
  const [signature] = (await app.invoke('list_signatures', { ticketId: Number(ticketId) })).ok;
  assert.equal(signature.kind, 'pickup');
  assert.equal(signature.signer_name, 'Dana Quinn');
  assert.ok(signature.terms.includes('from Fix It Shop and'), signature.terms);
  assert.match(signature.image, /^data:image\/png;base64,/);

  // A photo of the device, through the gallery's file picker.
  await (await b.$('input[type="file"][aria-label="Add photos"]')).addValue(await photoFile(b));
  await waitFor(async () => (await b.$$('.photo-tile img')).length === 1, { message: 'the photo tile' });
  const photos = (await app.invoke('list_attachments', { entityType: 'ticket', entityId: Number(ticketId) })).ok;
  assert.equal(photos.length, 1);
  assert.match(photos[0].data, /^data:image\/jpeg;base64,/);

  // The job sheet, outside the layout: the signature block instead of the blank lines.
  await (await findByRole(b, 'button', 'Print')).click();
  await waitForHash(b, /^#\/tickets\/\d+\/print$/);
  const sheet = await waitFor(async () => {
    const el = await b.$('.sheet');
    return (await el.isExisting()) && el;
  }, { message: 'the job sheet' });
  await waitForText(b, sheet, 'Collection confirmation');
  const sheetText = await innerText(b, sheet);
  for (const want of ['Fix It Shop', 'Repair Ticket', '#1001', 'Dana Quinn', 'ThinkPad T14', 'Serial number: SN-77', 'Ready for pickup'])
    assert.ok(sheetText.includes(want), `the job sheet lacks “${want}”`);
  assert.ok(!sheetText.includes('2468') && !sheetText.includes('Customer signature'));
  assert.equal(await b.execute(() => document.documentElement.style.zoom), '1');

  // The label: the small size still holds the whole barcode inside the label.
  await goTo(b, `/labels?type=ticket&id=${ticketId}`);
  await pick(b, 'Label size', '50 × 25 mm (small)');
  await (await b.$('#label-copies')).setValue('2');
  await waitFor(async () => (await b.$$('.label-box')).length === 2, { message: 'two labels' });
  const fit = await b.execute(() => {
    const box = document.querySelector('.label-box').getBoundingClientRect();
    const bar = document.querySelector('.label-box svg').getBoundingClientRect();
    const last = document.querySelector('.label-box .lbl-code').getBoundingClientRect();
    return { inside: bar.left >= box.left && bar.right <= box.right, lastLine: last.bottom <= box.bottom };
  });
  assert.deepEqual(fit, { inside: true, lastLine: true });

  // Settings: the shop's details, a staff member, an item type with a field, the terms.
  await goTo(b, '/settings');
  ({ main } = await layout(b)); // the print pages left the layout, so it is a new one
  const shopName = await findByRole(b, 'textbox', 'Shop name');
  await shopName.setValue('Fix It Shop North');
  await (await findByRole(b, 'textbox', 'Phone')).setValue('01 555 0000');
  await (await findByRole(b, 'button', 'Save changes')).click();
  await waitForText(b, await b.$('.sidebar-head'), 'Fix It Shop North');
  assert.equal((await app.invoke('get_settings', {})).ok.phone, '01 555 0000');

  const staff = await b.$('#staff');
  await (await staff.$('button=Add')).click();
  await (await findByRole(b, 'textbox', 'Name')).setValue('Kim Lo');
  await (await findByRole(b, 'textbox', 'Password')).setValue('kim-secret-9');
  await (await staff.$('.tinted-box button')).click();
  await waitForText(b, staff, 'Kim Lo');
  await (await staff.$('button=Permissions')).click();
  await waitForText(b, staff, 'Areas Kim Lo can access:');
  await (await staff.$('label=Reports')).click();
  await waitFor(
    async () => {
      const kim = (await app.invoke('list_employees', {})).ok.find((e) => e.name === 'Kim Lo');
      return kim?.has_pin && kim.permissions?.reports === false;
    },
    { message: 'Kim Lo with a password and without reports' },
  );

  const types = await b.$('#item-types');
  await waitForText(b, types, 'Device types');
  await (await types.$('button=Add')).click();
  await dialog(b, 'New device type');
  await (await findByRole(b, 'textbox', 'Name')).setValue('Drone');
  await (await (await dialog(b, 'New device type')).$('button=Add')).click();
  await waitForText(b, types, 'Drone');
  await waitForText(b, types, '0 fields');
  const droneRow = await types.$('li*=Drone');
  await (await droneRow.$('button[aria-label="Edit"]')).click();
  const edit = await dialog(b, 'Edit device type');
  await (await edit.$('button*=Add field')).click();
  await (await edit.$('#field-label')).setValue('Flight hours');
  await (await edit.$('#field-type')).selectByVisibleText('Number');
  await (await (await edit.$('.field-editor')).$('button=Add field')).click();
  await waitForText(b, edit, 'Flight hours');
  await (await edit.$('button=Done')).click();
  await waitForText(b, types, '1 field');

  const terms = await b.$('#signatures');
  const intake = await findByRole(b, 'textbox', 'Drop-off (intake) terms');
  await intake.setValue('I agree to {shop} repairing my device.');
  await (await terms.$('button=Save terms')).click();
  await waitForText(b, terms, 'Saved');
  assert.equal((await app.invoke('get_signature_terms', {})).ok.intake, 'I agree to {shop} repairing my device.');

  // The owner's sign-in log lists the wizard's sign-in.
  await (await findByRole(b, 'link', 'Logging')).click();
  await waitForText(b, main, 'Every sign-in attempt on this computer.');
  await waitForText(b, main, 'Signed in');
  await waitForText(b, main, 'Alex Morgan');
});
