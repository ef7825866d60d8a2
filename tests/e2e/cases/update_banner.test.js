import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { waitFor } from '../support/app.js';
import { findByRole, layout, queryAllByRole, signInAs, walkWizard } from '../support/ui.js';
import { makeSigningKey, startUpdatableApp, startUpdateServer } from '../support/update_server.js';

// The update banner above the top bar, driven by the page itself: its silent check when the
// layout is shown, and its "Update now" button, against a fake update server on loopback.

const PACKAGE_SIZE = 400000;
let app, server, key, program, original, removeProgram;

// A package that starts with the given script; the rest is noise so the download takes several
// progress steps.
const makePackage = (script) => {
  const head = Buffer.from(script);
  return Buffer.concat([head, randomBytes(PACKAGE_SIZE - head.length)]);
};

// Part of the package has arrived, not all of it: between 1% and 99%.
const DOWNLOADING = (version) => new RegExp(`^Downloading version ${version.replaceAll('.', '\\.')} — [1-9]\\d?%$`);

// The banner's line of text, or null while the banner shows nothing.
const bannerLine = (b) =>
  b.execute(() => document.querySelector('.update-banner > span')?.textContent ?? null);

async function waitForBanner(b, want) {
  let seen;
  const matches = (line) => (want instanceof RegExp ? line !== null && want.test(line) : line === want);
  try {
    const found = await waitFor(async () => (matches((seen = await bannerLine(b))) ? { seen } : null));
    return found.seen;
  } catch {
    throw new Error(`timed out waiting for the banner to show ${want}; it shows ${JSON.stringify(seen)}`);
  }
}

async function updateNowButton(b) {
  const button = await findByRole(b, 'button', 'Update now');
  assert.ok(
    await b.execute((el) => el.closest('.update-banner[role="status"]') !== null, button),
    'the "Update now" button is not in the banner',
  );
  return button;
}

// The first half of the package is served at once and the rest waits, so the banner's progress
// can be seen before the download completes.
function holdPackage(path, pkg) {
  return server.holdFile(path, pkg, PACKAGE_SIZE / 2);
}

let tamperedHold;
before(async () => {
  key = makeSigningKey();
  server = await startUpdateServer();
  // Offered before start: the banner checks as soon as the layout is first shown.
  const pkg = makePackage('#!/bin/sh\necho 9.0.0\n');
  const tampered = Buffer.from(pkg);
  tampered[tampered.length - 1] ^= 1;
  tamperedHold = holdPackage('/tampered', tampered);
  server.offer('9.0.0', '/tampered', key.release('9.0.0', pkg));
  ({ app, program, original, remove: removeProgram } = await startUpdatableApp(server, key));
});
after(async () => {
  await app?.stop();
  await server?.close();
  await removeProgram?.();
});

test('the check when the layout is first shown puts a newer version in the banner', async () => {
  const b = app.browser;
  await walkWizard(b);
  await waitForBanner(b, 'Version 9.0.0 is available.');
  await updateNowButton(b);
});

test('a tampered package is refused: the banner goes away and the program stays as it was', async () => {
  const b = app.browser;
  await (await updateNowButton(b)).click();
  await waitForBanner(b, DOWNLOADING('9.0.0'));
  assert.deepEqual(await queryAllByRole(b, 'button', 'Update now'), []);

  tamperedHold.release();
  await waitForBanner(b, null);
  assert.ok((await readFile(program)).equals(original), 'the program file was changed');
  // Not restarted: the same page is still signed in and answers.
  await layout(b);
  assert.deepEqual(await queryAllByRole(b, 'button', 'Update now'), []);
  assert.deepEqual(await app.invoke('plugin:app|version'), { ok: '0.1.11' });
});

test('a correctly signed package is downloaded, installed and restarted into', async () => {
  const b = app.browser;
  // The "new version" notes that it ran, with the arguments it was given, and stops.
  const pkg = makePackage('#!/bin/sh\necho "restarted $*" > "$XDG_DATA_HOME/restarted"\nexit 0\n');
  const hold = holdPackage('/good', pkg);
  server.offer('9.0.1', '/good', key.release('9.0.1', pkg));

  // The banner checks again each time the layout is shown, here after signing in again.
  await (await findByRole(b, 'button', 'Sign out')).click();
  await signInAs(b, 'Alex Morgan Owner');
  await waitForBanner(b, 'Version 9.0.1 is available.');
  await (await updateNowButton(b)).click();
  await waitForBanner(b, DOWNLOADING('9.0.1'));
  assert.ok((await readFile(program)).equals(original), 'the program file was replaced too early');

  // Once the rest arrives the page installs and restarts; the process becomes the new program,
  // so the driver loses the page and nothing more is asked of it.
  hold.release();
  const marker = await waitFor(() => readFile(join(app.dataHome, 'restarted'), 'utf8').catch(() => null), {
    message: 'the new program to start',
  });
  assert.equal(marker, 'restarted --automation\n');
  assert.ok((await readFile(program)).equals(pkg), 'the program file was not replaced');
});
