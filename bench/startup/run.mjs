// Times start-up to first render: from starting the process until its page has reported its
// first paint (two animation frames) and the native side has appended the line to
// "startup.log". Runs the blank WebKit window and the program alternately, N times each, and
// prints the medians. Expects DISPLAY to name a running X server.
//   node run.mjs <corvane> <corvane-blank-window> [runs]
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const [corvane, blank, runsArg] = process.argv.slice(2);
if (!corvane || !blank) {
  console.error('usage: node run.mjs <corvane> <corvane-blank-window> [runs]');
  process.exit(2);
}
const runs = Number(runsArg ?? 15);
const work = mkdtempSync(join(tmpdir(), 'corvane-startup-'));

function readLine(path) {
  if (!existsSync(path)) return null;
  const text = readFileSync(path, 'utf8');
  return text.endsWith('\n') ? text : null;
}

async function once(binary, dataHome, logPath) {
  const start = process.hrtime.bigint();
  const child = spawn(binary, [], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['ignore', 'ignore', 'ignore'],
  });
  const exited = new Promise((r) => child.once('exit', r));
  let line = null;
  const deadline = Date.now() + 30000;
  while (!(line = readLine(logPath))) {
    if (child.exitCode !== null || Date.now() > deadline) {
      child.kill('SIGKILL');
      await exited;
      throw new Error(`${binary} did not report its first render`);
    }
    await sleep(1);
  }
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  child.kill('SIGTERM');
  await exited;
  const page = Number(/first_render=(\d+)ms/.exec(line)?.[1]);
  return { ms, page };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const kinds = {
  blank: { binary: blank, log: (d) => join(d, 'startup.log'), results: [] },
  'corvane (first start)': {
    binary: corvane,
    log: (d) => join(d, 'com.corvane.desktop', 'startup.log'),
    results: [],
  },
  'corvane (existing data)': {
    binary: corvane,
    log: (d) => join(d, 'com.corvane.desktop', 'startup.log'),
    results: [],
    warm: true,
  },
};

try {
  // A data folder with a database already made, for the starts after the first.
  const warmHome = join(work, 'warm');
  await once(corvane, warmHome, kinds['corvane (existing data)'].log(warmHome));
  // One unmeasured start of the blank window warms the disk cache for both.
  const first = mkdtempSync(join(work, 'b-'));
  await once(blank, first, kinds.blank.log(first));
  for (let i = 0; i < runs; ++i) {
    for (const [, k] of Object.entries(kinds)) {
      let home;
      if (k.warm) {
        home = warmHome;
        rmSync(k.log(home), { force: true });
      } else {
        home = mkdtempSync(join(work, 'run-'));
      }
      k.results.push(await once(k.binary, home, k.log(home)));
      if (!k.warm) rmSync(home, { recursive: true, force: true });
    }
  }
  const base = median(kinds.blank.results.map((r) => r.ms));
  console.log(`start-up to first render, median of ${runs} runs each:`);
  for (const [name, k] of Object.entries(kinds)) {
    const ms = median(k.results.map((r) => r.ms));
    const page = median(k.results.map((r) => r.page));
    console.log(
      `  ${name.padEnd(24)} ${ms.toFixed(0).padStart(5)} ms   (${(ms / base).toFixed(2)}x blank;` +
        ` page-reported first_render ${page} ms)`,
    );
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
