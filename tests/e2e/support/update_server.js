// A fake update server on loopback for the updater tests: serves whatever manifest and
// package the test sets, and signs releases with a key made for the test run.
import { createHash, generateKeyPairSync, sign } from 'node:crypto';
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
    // What a manifest carries for `pkg` released as `version` for a platform: the package's
    // digest, and the signature of the version, the platform and the digest, one per line.
    release(version, pkg, platform = PLATFORM) {
      const sha256 = createHash('sha256').update(pkg).digest('hex');
      const text = Buffer.from(`${version}\n${platform}\n${sha256}\n`);
      return { sha256, signature: sign(null, text, privateKey).toString('base64') };
    },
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
    if (route.announced !== undefined) {
      // Announces a size it never sends: a client that reads on gets a few bytes, then the
      // connection drops.
      res.writeHead(200, { 'content-type': route.type, 'content-length': route.announced });
      res.write(Buffer.alloc(16));
      setTimeout(() => res.destroy(), 500);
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
    // A manifest offering the version, its package at the path on this server; `release` is
    // the digest and signature from the signing key's release().
    offer(version, path, release) {
      setManifest({
        version,
        notes: 'Test release',
        pub_date: '2026-12-01T10:00:00Z',
        platforms: { [PLATFORM]: { url: `${base}${path}`, ...release } },
      });
    },
    setFile(path, body) {
      routes.set(path, { type: 'application/octet-stream', body: Buffer.from(body) });
    },
    // A file whose response announces `length` bytes.
    announceFile(path, length) {
      routes.set(path, { type: 'application/octet-stream', announced: length });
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
