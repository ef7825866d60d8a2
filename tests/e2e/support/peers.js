// The loopback peers of the messaging and card-payment tests for the real window: a test CA made
// with openssl, the SMTP server and the HTTPS stand-in of the SMS and card services from
// tests/peers. Each peer prints its port first and records what it receives as JSON lines.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const PEERS = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'peers');

/** A CA and a server certificate for "localhost", in a fresh folder. */
export async function makeTestCa() {
  const dir = await mkdtemp(join(process.env.CORVANE_E2E_WORK ?? tmpdir(), 'ca-'));
  await writeFile(
    join(dir, 'ext.cnf'),
    'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n',
  );
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes'];
  const run = (args) => execFileSync('openssl', args, { cwd: dir, stdio: 'ignore' });
  run(['req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2', '-subj', '/CN=Test CA']);
  run(['req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=localhost']);
  run(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
    '-out', 'server.pem', '-days', '2', '-extfile', 'ext.cnf']);
  return { dir, ca: join(dir, 'ca.pem'), cert: join(dir, 'server.pem'), key: join(dir, 'server.key') };
}

async function readLines(path) {
  try {
    return (await readFile(path, 'utf8')).split('\n').filter(Boolean).map((l) => JSON.parse(l));
  } catch {
    return [];
  }
}

function startPeer(script, args) {
  const child = spawn('/usr/bin/python3', [join(PEERS, script), ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl >= 0) resolve(Number(out.slice(0, nl)));
    });
    child.once('exit', (code) => reject(new Error(`${script} exited (${code})`)));
  });
  return {
    port,
    stop() {
      child.kill('SIGTERM');
    },
  };
}

/** The SMTP server in mode "starttls", "tls" or "plain"; it accepts the login shop / s3cret. */
export async function startSmtp(ca, mode = 'starttls') {
  const record = join(ca.dir, `smtp-${mode}.jsonl`);
  const peer = startPeer('smtp_server.py', [mode, ca.cert, ca.key, record]);
  return {
    port: await peer.port,
    async messages() {
      return (await readLines(record)).filter((e) => e.event === 'message');
    },
    stop: peer.stop,
  };
}

/** The HTTPS stand-in under `name`, giving `first` as its replies until told otherwise. */
async function startHttps(ca, name, first) {
  const record = join(ca.dir, `${name}.jsonl`);
  const replies = join(ca.dir, `${name}-replies.json`);
  await writeFile(replies, JSON.stringify(first));
  const peer = startPeer('sms_server.py', [ca.cert, ca.key, record, replies]);
  const port = await peer.port;
  return {
    base: `https://localhost:${port}`,
    requests: () => readLines(record),
    replies,
    stop: peer.stop,
  };
}

/** The SMS stand-in, answering every request as the service does for an accepted message. */
export function startSms(ca) {
  return startHttps(ca, 'sms', [{ status: 201, body: '{"sid":"SM1"}' }]);
}

/** The card-service stand-in. `answerNext(replies)` sets what the next requests get, in order;
 *  the last reply repeats. */
export async function startCard(ca) {
  const peer = await startHttps(ca, 'card', [{ status: 500, body: '{}' }]);
  return {
    ...peer,
    async answerNext(next) {
      const seen = (await peer.requests()).length;
      await writeFile(peer.replies, JSON.stringify([...Array(seen).fill(next[0]), ...next]));
    },
  };
}
