import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';
import { startFakePortal } from '../support/fake_portal.js';

let app, portal;
before(async () => {
  portal = await startFakePortal(1);
  app = await startApp();
  await app.waitForPage();
});
after(async () => {
  await app?.stop();
  await portal?.stop();
});

const prefersDark = () =>
  app.browser.execute(() => window.matchMedia('(prefers-color-scheme: dark)').matches);

test("the page's colour scheme follows the desktop's preference", async () => {
  await waitFor(async () => (await prefersDark()) === true, { message: 'the dark preference' });
  portal.set(2);
  await waitFor(async () => (await prefersDark()) === false, { message: 'the light preference' });
  portal.set(1);
  await waitFor(async () => (await prefersDark()) === true, { message: 'dark again' });
});
