import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';
import { makeTestCa, startSms, startSmtp } from '../support/peers.js';
import { dialog, findByRole, goTo, innerText, waitForText, walkWizard } from '../support/ui.js';

// Customer messages and the diary in the real window: e-mail set up and tested against a local
// mail server, a repair's customer told from the ticket page, and a week of bookings moved by
// drag, warned about when they clash and turned into a repair.

let app;
let smtp;
let sms;
before(async () => {
  const ca = await makeTestCa();
  smtp = await startSmtp(ca, 'starttls');
  sms = await startSms(ca);
  app = await startApp({ env: { CORVANE_TEST_SMS_BASE: sms.base, CORVANE_TEST_CA_FILE: ca.ca } });
});
after(async () => {
  await app?.stop();
  smtp?.stop();
  sms?.stop();
});

const hash = (b) => b.execute(() => window.location.hash);

/** Waits for the first element that the CSS selector finds. */
async function element(b, css, root) {
  return waitFor(async () => {
    const el = await (root ?? b).$(css);
    return (await el.isExisting()) && el;
  }, { message: css });
}

/** Waits until the first element that the CSS selector finds shows the text; found afresh each
 *  time, since a re-render may replace it. */
async function cssText(b, css, text) {
  let seen = '';
  await waitFor(
    async () => {
      try {
        seen = await b.execute((sel) => document.querySelector(sel)?.innerText ?? '', css);
      } catch {
        seen = '';
      }
      return seen.includes(text);
    },
    { message: `“${text}” in ${css}; it shows “${seen}”` },
  );
}

const toastSays = (b, text) => cssText(b, '.toast-stack', text);

/** The text of a received mail: its body after the headers, base64 as the sender writes it. */
const mailBody = (data) => Buffer.from(data.split('\r\n\r\n').slice(1).join('').replace(/\s+/g, ''), 'base64').toString('utf8');

const ok = (reply) => {
  assert.ok(!('err' in reply), reply.err);
  return reply.ok;
};

/** Presses the first booking block and lets go over a day column, minutes below the grid's top.
 *  The page measures its boxes in its own pixels, the pointer moves in the window's: under the
 *  display size setting they differ by the page's zoom. */
async function dragBlock(b, dayIndex, minutesBelowTop) {
  const [from, to] = await b.execute(
    (day, dy) => {
      const zoom = Number.parseFloat(getComputedStyle(document.documentElement).zoom) || 1;
      const el = document.querySelector('.appt-block');
      el.scrollIntoView({ block: 'center' });
      const r = el.getBoundingClientRect();
      const col = document.querySelectorAll('.week-day')[day].getBoundingClientRect();
      return [
        { x: Math.round((r.left + r.width / 2) * zoom), y: Math.round((r.top + 6) * zoom) },
        { x: Math.round((col.left + col.width / 2) * zoom), y: Math.round((col.top + dy + 6) * zoom) },
      ];
    },
    dayIndex,
    minutesBelowTop,
  );
  await b
    .action('pointer', { parameters: { pointerType: 'mouse' } })
    .move({ origin: 'viewport', x: from.x, y: from.y })
    .down()
    .move({ origin: 'viewport', x: from.x + 10, y: from.y + 10, duration: 50 })
    .move({ origin: 'viewport', x: to.x, y: to.y, duration: 100 })
    .up()
    .perform();
}

test('e-mail set up and tested, a customer told from the repair page, a week of bookings', async () => {
  const b = app.browser;
  const { main } = await walkWizard(b, { shop: 'Fix It Shop', country: 'IE' });
  await waitForText(b, main, 'Today at a glance');

  // Settings → Customer notifications: e-mail through the local server over STARTTLS.
  await goTo(b, '/settings?section=notifications');
  await cssText(b, '#notifications', 'Customer notifications');
  const section = await element(b, '#notifications .card');
  assert.equal(await (await findByRole(b, 'button', 'Test email')).isEnabled(), false, 'e-mail is still off');
  await (await section.$('label=Email (your SMTP server)')).click();
  await (await findByRole(b, 'textbox', 'From address')).setValue('Fix It Shop <shop@fixit.test>');
  await (await findByRole(b, 'textbox', 'SMTP host')).setValue('localhost');
  await (await section.$('input[type="number"]')).setValue(String(smtp.port));
  await (await findByRole(b, 'textbox', 'Username')).setValue('shop');
  await (await findByRole(b, 'textbox', 'Password')).setValue('s3cret');
  await (await section.$('label*=Use STARTTLS')).click();
  await (await findByRole(b, 'button', 'Message templates')).click();
  await waitForText(b, section, 'Ready for pickup');
  await waitForText(b, section, 'Device received');
  await (await findByRole(b, 'button', 'Save notifications')).click();
  await findByRole(b, 'button', 'Saved');
  const stored = ok(await app.invoke('get_notify_config', {}));
  assert.equal(stored.email_enabled, true);
  assert.equal(stored.smtp_pass, '');
  assert.equal(stored.smtp_pass_set, true);
  assert.equal(await (await findByRole(b, 'textbox', 'Password')).getValue(), '', 'the password left the page');

  await (await findByRole(b, 'button', 'Test email')).click();
  await toastSays(b, 'Enter a phone number or email above to send a test to.');
  await (await findByRole(b, 'textbox', 'Send a test to')).setValue('owner@fixit.test');
  await (await findByRole(b, 'button', 'Test email')).click();
  await toastSays(b, 'Test email sent.');
  const [test] = await smtp.messages();
  assert.deepEqual(test.rcpt_tos, ['owner@fixit.test']);
  assert.equal(test.login, 'shop');
  assert.equal(mailBody(test.data), 'Test message from Fix It Shop — notifications are working.');

  // A repair whose customer is told it is ready, by e-mail from the repair's page.
  const customerId = ok(
    await app.invoke('create_customer', {
      input: { name: 'Dana Quinn', phone: '', email: 'dana@example.com', address: '', notes: '' },
    }),
  );
  const ticketId = ok(await app.invoke('create_ticket', { input: { customer_id: customerId, reported_fault: 'Cracked screen' } }));
  await goTo(b, `/tickets/${ticketId}`);
  await cssText(b, '.notify-card', 'Notify customer');
  const card = await element(b, '.notify-card');
  const text = await findByRole(b, 'button', 'Text');
  assert.equal(await text.isEnabled(), false);
  assert.equal(await (await text.parentElement()).getAttribute('title'), 'SMS not set up');
  await (await findByRole(b, 'button', 'Email')).click();
  await waitFor(async () => (await card.$$('[aria-label="Sent"]')).length === 1, { message: 'the message listed as sent' });
  await cssText(b, '.notify-card', 'Your device is ready for pickup — Fix It Shop');
  await cssText(b, '.notify-card', 'dana@example.com · ');
  const mails = await smtp.messages();
  assert.equal(mails.length, 2);
  assert.deepEqual(mails[1].rcpt_tos, ['dana@example.com']);
  assert.match(mailBody(mails[1].data), /^Hi Dana Quinn,\r\n\r\nGood news — your device \(repair #1001\) is ready for pickup at Fix It Shop\./);

  // The week: a booking on its Tuesday at 10 for the customer, with the owner.
  await (await findByRole(b, 'link', 'Appointments')).click();
  await findByRole(b, 'heading', 'Appointments');
  const days = await b.execute(() => [...document.querySelectorAll('.week-day button.week-slot:first-child')].map((s) => s.getAttribute('aria-label')));
  assert.equal(days.length, 7);
  const dates = days.map((label) => label.split(' ')[1]);
  await (await findByRole(b, 'button', new RegExp(`^Book ${dates[1]} 10\\b`))).click();
  let booking = await dialog(b, 'New booking');
  const book = await findByRole(b, 'button', 'Book');
  assert.equal(await book.isEnabled(), false, 'no title yet');
  await (await findByRole(b, 'textbox', 'Title *')).setValue('Screen repair');
  await (await findByRole(b, 'combobox', 'Staff')).selectByVisibleText('Alex Morgan');
  await (await booking.$('button=Add')).click();
  const picker = await dialog(b, 'Choose a customer');
  await (await picker.$('button*=Dana Quinn')).click();
  booking = await dialog(b, 'New booking');
  await waitForText(b, booking, 'Dana Quinn');
  await book.click();
  await cssText(b, '.appt-block', 'Screen repair');
  const week = `${dates[0]} 00:00`;
  let [stored1] = ok(await app.invoke('list_appointments', { from: week, to: '9999-12-31 00:00' }));
  assert.equal(stored1.start_at, `${dates[1]} 10:00`);
  assert.equal(stored1.end_at, `${dates[1]} 10:30`);

  // Dragged to Thursday, 14:00 (six hours below the grid's 08:00 top), with the display at 150 %.
  await goTo(b, '/settings?section=appearance');
  // Pressed from the page: the section is still scrolling into view and grows with every press.
  const larger = await findByRole(b, 'button', 'Larger');
  for (let i = 0; i < 5; i++) await b.execute((el) => el.click(), larger);
  await cssText(b, '#appearance', '150%');
  await goTo(b, '/calendar');
  await cssText(b, '.appt-block', 'Screen repair');
  await dragBlock(b, 3, 6 * 60);
  await waitFor(
    async () => {
      [stored1] = ok(await app.invoke('list_appointments', { from: week, to: '9999-12-31 00:00' }));
      return stored1.start_at === `${dates[3]} 14:00`;
    },
    { message: 'the booking moved to Thursday at 14:00' },
  );
  assert.equal(stored1.end_at, `${dates[3]} 14:30`);
  assert.equal(stored1.customer_name, 'Dana Quinn');
  await waitFor(async () => (await b.$$('[role="dialog"]')).length === 0, { message: 'no dialog after the drop' });
  await goTo(b, '/settings?section=appearance');
  await b.execute((el) => el.click(), await findByRole(b, 'button', 'Reset'));
  await cssText(b, '#appearance', '100%');
  await goTo(b, '/calendar');
  await cssText(b, '.appt-block', 'Screen repair');

  // A clashing booking for the same person: 13:00 for 90 minutes is warned about, and still booked.
  await (await findByRole(b, 'button', new RegExp(`^Book ${dates[3]} 1 PM$|^Book ${dates[3]} 13`))).click();
  booking = await dialog(b, 'New booking');
  await (await findByRole(b, 'textbox', 'Title *')).setValue('Battery swap');
  await (await findByRole(b, 'combobox', 'Duration')).selectByVisibleText('90 min');
  assert.equal((await b.$$('.appt-warning')).length, 0);
  await (await findByRole(b, 'combobox', 'Staff')).selectByVisibleText('Alex Morgan');
  const warning = await element(b, '.appt-warning');
  assert.equal(
    (await innerText(b, warning)).trim(),
    'Double-booking: Alex Morgan already has “Screen repair” at this time. You can still book if that\'s intended.',
  );
  await (await findByRole(b, 'combobox', 'Staff')).selectByVisibleText('— anyone —');
  await waitFor(async () => (await b.$$('.appt-warning')).length === 0, { message: 'the warning gone for anyone' });
  await (await findByRole(b, 'combobox', 'Staff')).selectByVisibleText('Alex Morgan');
  await waitFor(async () => (await b.$$('.appt-warning')).length === 1, { message: 'the warning back' });
  await (await findByRole(b, 'button', 'Book')).click();
  await waitFor(async () => (await b.$$('.appt-block')).length === 2, { message: 'both bookings on the grid' });

  // The first booking becomes a repair when the customer arrives.
  const moved = await waitFor(async () => {
    try {
      for (const el of await b.$$('.appt-block')) if ((await innerText(b, el)).includes('Screen repair')) return el;
    } catch {
      // replaced by a re-render meanwhile
    }
    return null;
  }, { message: 'the moved booking' });
  await moved.click();
  await dialog(b, 'Appointment');
  await (await findByRole(b, 'button', 'Start repair')).click();
  const [, repairId] = await waitFor(async () => /^#\/tickets\/(\d+)$/.exec(await hash(b)), { message: 'the new repair' });
  assert.notEqual(Number(repairId), ticketId);
  await findByRole(b, 'heading', 'Repair #1002');
  await waitForText(b, await element(b, 'main'), 'Screen repair');
  const converted = ok(await app.invoke('get_appointment', { id: stored1.id }));
  assert.equal(converted.status, 'arrived');
  assert.equal(converted.ticket_id, Number(repairId));
});
