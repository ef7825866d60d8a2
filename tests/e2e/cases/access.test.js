import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';
import {
  findByRole,
  goTo,
  innerText,
  layout,
  NAV_LABELS,
  namesOfRole,
  signInAs,
  waitForText,
  walkWizard,
} from '../support/ui.js';

const NO_ACCESS = 'No access to this area';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

async function signOut(b) {
  await (await findByRole(b, 'button', 'Sign out')).click();
  await findByRole(b, 'heading', 'Who’s using Corvane?');
}

// The text of the main area once it shows the route's page or the notice, not its loading state.
async function settledMain(b, main) {
  return waitFor(
    async () => {
      const text = (await innerText(b, main)).trim();
      return text !== '' && text !== 'Loading…' ? text : null;
    },
    { message: 'the main area to show something' },
  );
}

async function mainShowsNotice(b, main, expected) {
  if (expected) await waitForText(b, main, NO_ACCESS);
  else assert.ok(!(await settledMain(b, main)).includes(NO_ACCESS), 'the no-access notice is shown');
}

test('a technician denied reports has no Reports entry and gets the no-access notice there', async () => {
  const b = app.browser;
  await walkWizard(b, { owner: 'Alex Morgan' });

  // Staff are set up by the signed-in owner through the command channel.
  const created = await app.invoke('create_employee', {
    input: { name: 'Kim Lo', role: 'technician', password: 'kim-secret-9' },
  });
  assert.equal(typeof created.ok, 'number', `create_employee: ${created.err}`);
  const denied = await app.invoke('set_employee_permissions', {
    id: created.ok,
    permissions: { reports: false },
  });
  assert.deepEqual(denied, { ok: null });

  await signOut(b);
  assert.deepEqual(await namesOfRole(b, 'button'), ['Alex Morgan Owner', 'Kim Lo Technician']);

  // An employee with a password signs in through the password step.
  await (await findByRole(b, 'button', 'Kim Lo Technician')).click();
  await findByRole(b, 'heading', 'Kim Lo');
  await (await findByRole(b, 'textbox', 'Password')).setValue('not-it');
  await (await findByRole(b, 'button', 'Sign in')).click();
  await waitForText(b, await findByRole(b, 'alert'), 'Incorrect password.');
  await (await findByRole(b, 'textbox', 'Password')).setValue('kim-secret-9');
  await (await findByRole(b, 'button', 'Sign in')).click();
  const { nav, main } = await layout(b);
  await waitForText(b, await b.$('.top-bar'), 'Kim Lo');

  // No Reports entry, and no owner-only Logging entry either.
  assert.deepEqual(
    await namesOfRole(b, 'link', nav),
    NAV_LABELS.filter((label) => label !== 'Reports' && label !== 'Logging'),
  );

  for (const route of ['/reports', '/reports/takings', '/logging']) {
    await goTo(b, route);
    await mainShowsNotice(b, main, true);
    await waitForText(b, main, 'Ask the owner to grant you access in Settings → Staff.');
    // The frame and its navigation stay usable around the notice.
    await findByRole(b, 'navigation', 'Main');
  }
  await (await findByRole(b, 'link', 'Repairs')).click();
  await waitFor(async () => (await b.execute(() => window.location.hash)) === '#/tickets', {
    message: 'the route /tickets',
  });
  await mainShowsNotice(b, main, false);

  // The notice is the technician's: the owner passes the same gate.
  await goTo(b, '/reports');
  await mainShowsNotice(b, main, true);
  await signOut(b);
  await signInAs(b, 'Alex Morgan Owner');
  const owner = await layout(b);
  assert.equal(await b.execute(() => window.location.hash), '#/reports');
  await mainShowsNotice(b, owner.main, false);
  await findByRole(b, 'link', 'Reports');
});
