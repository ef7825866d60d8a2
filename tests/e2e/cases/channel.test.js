import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp } from '../support/app.js';

let app;
before(async () => {
  app = await startApp();
  await app.waitForPage();
});
after(async () => {
  await app?.stop();
});

test('every call gets an answer', async () => {
  const cases = [
    { name: 'no_such_command', args: {}, want: { err: 'Command no_such_command not found' } },
    { name: 'plugin:nope|x', args: {}, want: { err: 'Command plugin:nope|x not found' } },
    { name: 'plugin:app|version', args: {}, want: { ok: '0.1.11' } },
    {
      name: 'record_first_render',
      args: {},
      want: { err: 'command record_first_render missing required key firstRenderMs' },
    },
    {
      name: 'native_print',
      args: {},
      want: { err: 'native_print is only implemented on macOS' },
    },
    {
      name: 'plugin:opener|open_url',
      args: { url: 'file:///etc/passwd' },
      want: { err: 'Only web, e-mail, phone and SMS addresses can be opened.' },
    },
    {
      name: 'plugin:opener|open_url',
      args: {},
      want: { err: 'command plugin:opener|open_url missing required key url' },
    },
    {
      name: 'plugin:opener|reveal_item_in_dir',
      args: { paths: ['/no/such/file'] },
      want: { err: 'There is no file at /no/such/file.' },
    },
  ];
  for (const c of cases) {
    assert.deepEqual(await app.invoke(c.name, c.args), c.want, c.name);
  }
});

test('error texts reach the page as plain strings, never as script', async () => {
  const odd = 'x"; alert(1); //\n</script>\u2028';
  const r = await app.invoke(odd, {});
  assert.deepEqual(r, { err: `Command ${odd} not found` });
});

test('the page is served with its types, policy and single-page fallback', async () => {
  const info = await app.browser.executeAsync((done) => {
    const script = document.querySelector('script[type="module"]');
    Promise.all([
      fetch(script.src).then((r) => r.headers.get('content-type')),
      fetch('corvane://app/tickets/12/print').then((r) => r.text()),
    ]).then(
      ([scriptType, fallback]) =>
        done({ scriptType, fallbackIsIndex: fallback.includes('<div id="root">') }),
      (e) => done({ error: String(e) }),
    );
  });
  assert.deepEqual(info, { scriptType: 'text/javascript', fallbackIsIndex: true });
});

test('the window never leaves the app', async () => {
  const start = await app.browser.getUrl();
  // A refused navigation never finishes loading, so the driver waits for it only briefly.
  await app.browser.setTimeout({ pageLoad: 2000 });
  for (const target of ['file:///etc/passwd', 'ftp://127.0.0.1/']) {
    try {
      await app.browser.url(target);
    } catch {
      // a refused navigation may be reported as an error
    }
    assert.equal(await app.browser.getUrl(), start, target);
  }
  await app.browser.setTimeout({ pageLoad: 30000 });
});

test('only the top frame of the app page reaches the back end, through window.corvane', async () => {
  const r = await app.browser.executeAsync((done) => {
    const handlerOf = (w) => typeof (w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.corvane);
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    const seen = { page: handlerOf(window), frame: handlerOf(frame.contentWindow) };
    frame.remove();
    window.corvane.invoke('plugin:app|version').then(
      (v) => done({ ...seen, version: v }),
      (e) => done({ ...seen, error: String(e) }),
    );
  });
  assert.deepEqual(r, { page: 'undefined', frame: 'undefined', version: '0.1.11' });
});

test('only the app page may call the back end', async () => {
  await app.browser.url('about:blank');
  const r = await app.browser.execute(() => ({
    handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.corvane),
    bridge: typeof window.corvane,
  }));
  assert.deepEqual(r, { handler: 'undefined', bridge: 'undefined' });
});
