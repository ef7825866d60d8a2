// A fake update server on loopback for the updater tests: serves whatever manifest and
// package the test sets, and signs packages with a key made for the test run.
import { generateKeyPairSync, sign } from 'node:crypto';
import http from 'node:http';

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
  return {
    base,
    manifestUrl: `${base}/manifest.json`,
    setManifest(manifest) {
      routes.set('/manifest.json', {
        type: 'application/json',
        body: Buffer.from(JSON.stringify(manifest)),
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
