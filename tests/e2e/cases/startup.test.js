import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp, waitFor } from '../support/app.js';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

test('a first start loads the page, answers app_bootstrap and logs its start-up', async () => {
  await app.waitForPage();
  assert.match(await app.browser.getUrl(), /^corvane:\/\/app\//);
  assert.equal(await app.browser.getTitle(), 'Corvane');

  const boot = await app.invoke('app_bootstrap', {});
  assert.ok(boot.ok, `app_bootstrap failed: ${boot.err}`);
  assert.equal(boot.ok.employee_count, 0);
  assert.equal(boot.ok.app_version, '0.1.11');
  assert.equal(typeof boot.ok.settings, 'object');

  const line = await waitFor(() => app.readAppFile('startup.log'), {
    message: 'startup.log',
  });
  assert.match(line, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d db_open=\d+ms backend_ready=\d+ms first_render=\d+ms\n$/);
});
