// Starts the program under WebDriver for one test: a WebKitWebDriver of its own on a free
// loopback port, with a fresh data folder, and a classic WebDriver session that makes the
// driver start the automation build.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { remote } from 'webdriverio';

export const APP_ID = 'com.corvane.desktop';

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, driver, deadline) {
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited (${driver.exitCode})`);
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  throw new Error('WebKitWebDriver did not start');
}

export async function waitFor(check, { timeout = 20000, interval = 100, message = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${message}`);
    await sleep(interval);
  }
}

// A fresh data folder under the run's work folder.
export function newDataHome() {
  return mkdtemp(join(process.env.CORVANE_E2E_WORK ?? tmpdir(), 'data-'));
}

// options.env: extra environment for the driver (and so for the program it starts).
// options.binary: the program to start (default: CORVANE_BINARY).
// options.dataHome: the data folder to start with, as a restart would find it (from newDataHome);
// the caller owns it, so stop() leaves it in place. Default: a fresh one, removed on stop().
export async function startApp(options = {}) {
  const binary = options.binary ?? process.env.CORVANE_BINARY;
  if (!binary) throw new Error('CORVANE_BINARY is not set');
  const ownsData = !options.dataHome;
  const dataHome = options.dataHome ?? (await newDataHome());
  const port = await freePort();
  const log = [];
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=local'], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, ...(options.env ?? {}) },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  driver.stdout.on('data', (d) => log.push(String(d)));
  driver.stderr.on('data', (d) => log.push(String(d)));

  let browser;
  try {
    await waitForDriver(port, driver, Date.now() + 15000);
    browser = await remote({
      hostname: '127.0.0.1',
      port,
      path: '/',
      logLevel: 'silent',
      connectionRetryCount: 0,
      capabilities: {
        'webkitgtk:browserOptions': { binary, args: ['--automation'] },
        'wdio:enforceWebDriverClassic': true,
      },
    });
  } catch (e) {
    driver.kill('SIGKILL');
    if (ownsData) await rm(dataHome, { recursive: true, force: true });
    throw new Error(`${e.message}\n--- driver and program output ---\n${log.join('')}`);
  }

  const app = {
    browser,
    dataHome,
    appDir: join(dataHome, APP_ID),
    log,
    // One call through the page's command channel: {ok: value} or {err: text}.
    invoke(name, args) {
      return browser.executeAsync(
        (n, a, done) => {
          window.corvane.invoke(n, a).then(
            (v) => done({ ok: v === undefined ? null : v }),
            (e) => done({ err: String(e) }),
          );
        },
        name,
        args ?? {},
      );
    },
    async waitForPage() {
      await waitFor(
        () =>
          browser.execute(
            () => document.readyState === 'complete' && typeof window.corvane === 'object',
          ),
        { message: 'the page to load' },
      );
    },
    async readAppFile(name) {
      try {
        return await readFile(join(dataHome, APP_ID, name), 'utf8');
      } catch {
        return null;
      }
    },
    async stop() {
      try {
        await browser.deleteSession();
      } catch {
        // the program may already be gone
      }
      driver.kill('SIGTERM');
      await Promise.race([new Promise((r) => driver.once('exit', r)), sleep(3000)]);
      if (driver.exitCode === null) driver.kill('SIGKILL');
      if (ownsData) await rm(dataHome, { recursive: true, force: true });
    },
  };
  return app;
}
