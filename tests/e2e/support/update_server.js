// A fake update server on loopback for the updater tests: serves whatever manifest and
// package the test sets, and signs packages with a key made for the test run.
import { generateKeyPairSync, sign } from 'node:crypto';
import { copyFile, mkdtemp, readFile, rm } from 'node:fs/promises';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp } from './app.js';

// The platform key of this machine in a manifest.
export const PLATFORM = `linux-${process.arch === 'x64' ? 'x86_64' : process.arch}`;

export function makeSigningKey() {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  // The raw 32-byte key is the tail of its SubjectPublicKeyInfo encoding.
  const raw = publicKey.export({ format: 'der', type: 'spki' }).subarray(-32);
  return {
    publicKeyBase64: raw.toString('base64'),
    sign: (data) => sign(null, data, privateKey).toString('base64'),
  };
}

export async function startUpdateServer() {
  const routes = new Map();
  const held = new Set();
  const server = http.createServer((req, res) => {
    const route = routes.get(new URL(req.url, 'http://127.0.0.1').pathname);
    if (!route) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': route.type, 'content-length': route.body.length });
    if (route.holdAt === undefined) {
      res.end(route.body);
      return;
    }
    res.write(route.body.subarray(0, route.holdAt));
    route.gate.then(() => res.end(route.body.subarray(route.holdAt)));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const setManifest = (manifest) =>
    routes.set('/manifest.json', { type: 'application/json', body: Buffer.from(JSON.stringify(manifest)) });
  return {
    base,
    manifestUrl: `${base}/manifest.json`,
    setManifest,
    // A manifest offering the version, its package at the path on this server.
    offer(version, path, signature) {
      setManifest({
        version,
        notes: 'Test release',
        pub_date: '2026-12-01T10:00:00Z',
        platforms: { [PLATFORM]: { url: `${base}${path}`, signature } },
      });
    },
    setFile(path, body) {
      routes.set(path, { type: 'application/octet-stream', body: Buffer.from(body) });
    },
    // Serves the first `at` bytes of the file at once and the rest only once release() is
    // called, so a test can see a download under way.
    holdFile(path, body, at) {
      let release;
      const gate = new Promise((resolve) => (release = resolve));
      held.add(release);
      routes.set(path, { type: 'application/octet-stream', body: Buffer.from(body), holdAt: at, gate });
      return { release };
    },
    close: () => {
      // A download still held would keep the server from closing.
      for (const release of held) release();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// Starts a copy of the program under test, since a successful install replaces it, that checks
// the server for updates and trusts the key. `program` is the copy's path, `original` its first
// content; remove() deletes the copy once the app is stopped.
export async function startUpdatableApp(server, key) {
  const dir = await mkdtemp(join(process.env.CORVANE_E2E_WORK ?? tmpdir(), 'program-'));
  const remove = () => rm(dir, { recursive: true, force: true });
  try {
    const program = join(dir, 'corvane');
    await copyFile(process.env.CORVANE_BINARY, program);
    const original = await readFile(program);
    const app = await startApp({
      binary: program,
      env: {
        CORVANE_TEST_UPDATE_ENDPOINT: server.manifestUrl,
        CORVANE_TEST_UPDATE_PUBKEY: key.publicKeyBase64,
      },
    });
    return { app, program, original, remove };
  } catch (e) {
    await remove();
    throw e;
  }
}
