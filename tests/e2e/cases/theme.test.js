import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';
import { findByRole, signInAs, walkWizard } from '../support/ui.js';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

// What the page shows of the theme: the root's dark class, the stored choice, and the page
// background that the colour tokens of that theme give.
const themeState = (b) =>
  b.execute(() => ({
    dark: document.documentElement.classList.contains('dark'),
    stored: localStorage.getItem('corvane.theme'),
    background: getComputedStyle(document.body).backgroundColor,
  }));

async function toggle(b, wantDark) {
  await (await findByRole(b, 'button', 'Toggle theme')).click();
  return waitFor(
    async () => {
      const s = await themeState(b);
      return s.dark === wantDark ? s : null;
    },
    { message: wantDark ? 'the dark theme' : 'the light theme' },
  );
}

// A reload signs out (the employee lives in the page's memory); the theme must already be in
// effect on the sign-in screen, before anyone has touched the switch again.
async function reload(b) {
  await b.refresh();
  await findByRole(b, 'heading', 'Who’s using Corvane?');
  return themeState(b);
}

test('the theme switch turns dark mode on and off, and the choice survives a reload', async () => {
  const b = app.browser;
  await walkWizard(b);
  const start = await themeState(b);
  assert.equal(start.stored, null, 'nothing stored before the first choice');

  // Whatever the system prefers, the first click leaves it for the other theme.
  const first = await toggle(b, !start.dark);
  assert.equal(first.stored, first.dark ? 'dark' : 'light');
  assert.notEqual(first.background, start.background);
  assert.deepEqual(await reload(b), first);

  await signInAs(b, 'Alex Morgan Owner');
  const second = await toggle(b, start.dark);
  assert.equal(second.stored, second.dark ? 'dark' : 'light');
  assert.equal(second.background, start.background);
  assert.deepEqual(await reload(b), second);
});
