import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { waitFor } from '../support/app.js';
import { makeSigningKey, PLATFORM, startUpdatableApp, startUpdateServer } from '../support/update_server.js';

let app, server, key, program, original, removeProgram;

before(async () => {
  key = makeSigningKey();
  server = await startUpdateServer();
  ({ app, program, original, remove: removeProgram } = await startUpdatableApp(server, key));
  await app.waitForPage();
});
after(async () => {
  await app?.stop();
  await server?.close();
  await removeProgram?.();
});

// Runs download_and_install in the page, collecting the progress events it receives.
function install(rid) {
  return app.browser.executeAsync((r, done) => {
    const events = [];
    window.corvane
      .invoke('plugin:updater|download_and_install', { rid: r, onEvent: (e) => events.push(e) })
      .then(
        (v) => done({ ok: v, events }),
        (e) => done({ err: String(e), events }),
      );
  }, rid);
}

test('a check finds a newer version and nothing when there is none', async () => {
  server.offer('0.1.11', '/same', key.release('0.1.11', 'same'));
  assert.deepEqual(await app.invoke('plugin:updater|check'), { ok: null });
  // This build is a release: a pre-release is never offered to it.
  server.offer('9.1.0-beta.1', '/beta', key.release('9.1.0-beta.1', 'beta'));
  assert.deepEqual(await app.invoke('plugin:updater|check'), { ok: null });

  server.offer('9.0.0', '/pkg', key.release('9.0.0', 'pkg'));
  const { ok } = await app.invoke('plugin:updater|check');
  assert.equal(typeof ok.rid, 'number');
  assert.equal(ok.currentVersion, '0.1.11');
  assert.equal(ok.version, '9.0.0');
  assert.equal(ok.date, '2026-12-01T10:00:00Z');
  assert.equal(ok.body, 'Test release');
  assert.equal(ok.rawJson.platforms[PLATFORM].url, `${server.base}/pkg`);

  assert.deepEqual(await app.invoke('plugin:updater|download_and_install', { rid: 999 }), {
    err: 'No such update; check for updates again.',
  });
});

test('an older signed build is not offered as a newer version', async () => {
  const pkg = Buffer.from('#!/bin/sh\necho 0.1.5\n');
  server.setFile('/old', pkg);
  server.offer('9.0.0', '/old', key.release('0.1.5', pkg));
  assert.deepEqual(await app.invoke('plugin:updater|check'), {
    err: "The update's signature does not match its version and package, so it is not offered.",
  });
});

test('a tampered package is refused and nothing is replaced', async () => {
  const pkg = Buffer.concat([Buffer.from('#!/bin/sh\necho 9.0.0\n'), randomBytes(50000)]);
  const tampered = Buffer.from(pkg);
  tampered[tampered.length - 1] ^= 1;
  server.setFile('/tampered', tampered);
  server.offer('9.0.0', '/tampered', key.release('9.0.0', pkg));
  const { ok } = await app.invoke('plugin:updater|check');

  const r = await install(ok.rid);
  assert.equal(r.err, "The update package's signature is not valid; nothing was installed.");
  assert.ok((await readFile(program)).equals(original), 'the program file was changed');
});

test('a package announced larger than the updater accepts is refused before it is read', async () => {
  server.announceFile('/huge', 2 ** 31);
  server.offer('9.0.0', '/huge', key.release('9.0.0', 'huge'));
  const { ok } = await app.invoke('plugin:updater|check');

  const r = await install(ok.rid);
  assert.equal(r.err, "Couldn't download the update: the download is larger than expected");
  assert.deepEqual(r.events, []);
  assert.ok((await readFile(program)).equals(original), 'the program file was changed');
});

test('a correctly signed package is downloaded with progress, installed and restarted into', async () => {
  // The "new version" notes that it ran, with the arguments it was given, and stops.
  const script = '#!/bin/sh\necho "restarted $*" > "$XDG_DATA_HOME/restarted"\nexit 0\n';
  const pkg = Buffer.concat([Buffer.from(script), randomBytes(300000)]);
  server.setFile('/good', pkg);
  server.offer('9.0.1', '/good', key.release('9.0.1', pkg));
  const { ok } = await app.invoke('plugin:updater|check');

  const r = await install(ok.rid);
  assert.equal(r.err, undefined);
  assert.equal(r.ok, null);
  const [started, ...rest] = r.events;
  assert.deepEqual(started, { event: 'Started', data: { contentLength: pkg.length } });
  assert.deepEqual(rest.at(-1), { event: 'Finished' });
  const progress = rest.slice(0, -1);
  assert.ok(progress.length > 1, 'expected several progress events');
  assert.ok(progress.every((e) => e.event === 'Progress'));
  assert.equal(
    progress.reduce((n, e) => n + e.data.chunkLength, 0),
    pkg.length,
  );
  assert.ok((await readFile(program)).equals(pkg), 'the program file was not replaced');

  // The restart never answers: the process becomes the new program, so the driver may lose
  // the page in the middle of this call.
  await app.browser
    .execute(() => {
      window.corvane.invoke('plugin:process|restart');
    })
    .catch(() => {});
  const marker = await waitFor(() => readFile(join(app.dataHome, 'restarted'), 'utf8').catch(() => null), {
    message: 'the new program to start',
  });
  assert.equal(marker, 'restarted --automation\n');
});
