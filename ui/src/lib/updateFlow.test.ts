import { afterEach, describe, expect, it } from 'vitest';
import { fakeBridge } from '../test/dom';
import { checkUpdate, friendlyUpdateError, installUpdate, updateBannerText, type UpdateState } from './updateFlow';

afterEach(() => {
  delete window.corvane;
});

describe('friendlyUpdateError', () => {
  const offline = "Couldn't reach the update server. Check your internet connection.";
  const cases: Array<[unknown, string]> = [
    ['error sending request: dns error: failed to lookup address', offline],
    [new Error('Network is unreachable'), offline],
    ['Could not CONNECT to host', offline],
    ['server unreachable', offline],
    ['Failed to fetch', offline],
    ['signature verification failed', 'signature verification failed'],
    [new Error('the package is corrupt'), 'the package is corrupt'],
  ];
  it.each(cases)('%s', (error, want) => expect(friendlyUpdateError(error)).toBe(want));
});

function updater(script: {
  check?: () => unknown;
  progress?: Array<Record<string, unknown>>;
  install?: () => unknown;
}) {
  return fakeBridge((command, args) => {
    if (command === 'plugin:updater|check') return script.check ? script.check() : null;
    if (command === 'plugin:updater|download_and_install') {
      // The shell calls the `onEvent` function it was given, once per event.
      const onEvent = args.onEvent as (e: unknown) => void;
      for (const e of script.progress ?? []) onEvent(e);
      return script.install ? script.install() : null;
    }
    return null;
  });
}

describe('checkUpdate', () => {
  const cases: Array<{ what: string; silent: boolean; check: () => unknown; answer: boolean; states: UpdateState[] }> = [
    { what: 'found', silent: true, check: () => ({ rid: 1, version: '2.0.0' }), answer: true, states: [{ phase: 'available', version: '2.0.0' }] },
    { what: 'silent, nothing', silent: true, check: () => null, answer: false, states: [{ phase: 'idle' }] },
    { what: 'asked, nothing', silent: false, check: () => null, answer: false, states: [{ phase: 'checking' }, { phase: 'uptodate' }] },
    {
      what: 'asked, offline',
      silent: false,
      check: () => {
        throw 'dns error';
      },
      answer: false,
      states: [{ phase: 'checking' }, { phase: 'error', error: "Couldn't reach the update server. Check your internet connection." }],
    },
    {
      what: 'silent failure changes nothing',
      silent: true,
      check: () => {
        throw 'dns error';
      },
      answer: false,
      states: [],
    },
  ];
  it.each(cases)('$what', async ({ silent, check, answer, states }) => {
    updater({ check });
    const seen: UpdateState[] = [];
    expect(await checkUpdate(silent, (s) => seen.push(s))).toBe(answer);
    expect(seen).toEqual(states);
  });
});

describe('installUpdate', () => {
  it('does nothing when no update was found', async () => {
    const calls = updater({ check: () => null });
    await checkUpdate(true, () => {});
    const seen: UpdateState[] = [];
    await installUpdate((s) => seen.push(s));
    expect(seen).toEqual([]);
    expect(calls.map((c) => c.command)).toEqual(['plugin:updater|check']);
  });

  it('follows the progress to a percent, installs and restarts', async () => {
    const calls = updater({
      check: () => ({ rid: 1, version: '1.2.0' }),
      progress: [
        { event: 'Started', data: { contentLength: 200 } },
        { event: 'Progress', data: { chunkLength: 50 } },
        { event: 'Progress', data: { chunkLength: 150 } },
        { event: 'Finished' },
      ],
    });
    await checkUpdate(true, () => {});
    const texts: Array<string | null> = [];
    await installUpdate((s) => texts.push(updateBannerText(s)));
    expect(texts).toEqual([
      'Downloading version 1.2.0 — 0%',
      'Downloading version 1.2.0 — 25%',
      'Downloading version 1.2.0 — 100%',
      'Installing version 1.2.0 — the app will restart.',
    ]);
    expect(calls.map((c) => c.command)).toEqual([
      'plugin:updater|check',
      'plugin:updater|download_and_install',
      'plugin:process|restart',
    ]);
  });

  it('shows no percent when the size is not announced', async () => {
    updater({
      check: () => ({ rid: 1, version: '2.0.0' }),
      progress: [{ event: 'Started', data: {} }, { event: 'Progress', data: { chunkLength: 10 } }, { event: 'Finished' }],
    });
    await checkUpdate(true, () => {});
    const texts: Array<string | null> = [];
    await installUpdate((s) => texts.push(updateBannerText(s)));
    expect(texts.slice(1)).toEqual(['Downloading version 2.0.0…', 'Installing version 2.0.0 — the app will restart.']);
  });

  it('turns a failed download into an error and does not restart', async () => {
    const calls = updater({
      check: () => ({ rid: 1, version: '2.0.0' }),
      install: () => {
        throw 'bad signature';
      },
    });
    await checkUpdate(true, () => {});
    const seen: UpdateState[] = [];
    await installUpdate((s) => seen.push(s));
    expect(seen.at(-1)).toEqual({ phase: 'error', error: 'bad signature' });
    expect(updateBannerText(seen.at(-1)!)).toBeNull();
    expect(calls.map((c) => c.command)).not.toContain('plugin:process|restart');
  });
});

describe('updateBannerText', () => {
  it.each<UpdateState>([{ phase: 'idle' }, { phase: 'checking' }, { phase: 'uptodate' }, { phase: 'error', error: 'x' }])(
    'shows nothing while $phase',
    (state) => expect(updateBannerText(state)).toBeNull(),
  );
  it('offers an available version', () =>
    expect(updateBannerText({ phase: 'available', version: '3.1.0' })).toBe('Version 3.1.0 is available.'));
});
