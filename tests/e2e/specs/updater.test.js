import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { copyFile, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';
import { makeSigningKey, startUpdateServer } from '../support/update_server.js';

const PLATFORM = `linux-${process.arch === 'x64' ? 'x86_64' : process.arch}`;
let app, server, key, programDir, program, original;

before(async () => {
  key = makeSigningKey();
  server = await startUpdateServer();
  // The program under test is a copy, since a successful install replaces it.
  programDir = await mkdtemp(join(process.env.CORVANE_E2E_WORK ?? tmpdir(), 'program-'));
  program = join(programDir, 'corvane');
  await copyFile(process.env.CORVANE_BINARY, program);
  original = await readFile(program);
  app = await startApp({
    binary: program,
    env: {
      CORVANE_TEST_UPDATE_ENDPOINT: server.manifestUrl,
      CORVANE_TEST_UPDATE_PUBKEY: key.publicKeyBase64,
    },
  });
  await app.waitForPage();
});
after(async () => {
  await app?.stop();
  await server?.close();
  if (programDir) await rm(programDir, { recursive: true, force: true });
});

function offer(version, path, signature) {
  server.setManifest({
    version,
    notes: 'Test release',
    pub_date: '2026-12-01T10:00:00Z',
    platforms: { [PLATFORM]: { url: `${server.base}${path}`, signature } },
  });
}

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
  offer('0.1.11', '/same', 'c2ln');
  assert.deepEqual(await app.invoke('plugin:updater|check'), { ok: null });

  offer('9.0.0', '/pkg', 'c2ln');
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

test('a tampered package is refused and nothing is replaced', async () => {
  const pkg = Buffer.concat([Buffer.from('#!/bin/sh\necho 9.0.0\n'), randomBytes(50000)]);
  const tampered = Buffer.from(pkg);
  tampered[tampered.length - 1] ^= 1;
  server.setFile('/tampered', tampered);
  offer('9.0.0', '/tampered', key.sign(pkg));
  const { ok } = await app.invoke('plugin:updater|check');

  const r = await install(ok.rid);
  assert.equal(r.err, "The update package's signature is not valid; nothing was installed.");
  assert.ok((await readFile(program)).equals(original), 'the program file was changed');
});

test('a correctly signed package is downloaded with progress, installed and restarted into', async () => {
  // The "new version" notes that it ran, with the arguments it was given, and stops.
  const script = '#!/bin/sh\necho "restarted $*" > "$XDG_DATA_HOME/restarted"\nexit 0\n';
  const pkg = Buffer.concat([Buffer.from(script), randomBytes(300000)]);
  server.setFile('/good', pkg);
  offer('9.0.1', '/good', key.sign(pkg));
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
