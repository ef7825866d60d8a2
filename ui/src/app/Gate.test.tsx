import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { byRole, cleanup, click, defaultSettings, employee, fakeBridge, render, settle, text, waitForText } from '../test/dom';
import { App } from './App';
import { needsSetup } from './Gate';

beforeEach(() => {
  window.location.hash = '';
});
afterEach(() => {
  cleanup();
  delete window.corvane;
});

const boot = (setup_complete: boolean, employee_count: number) => ({
  settings: defaultSettings({ setup_complete, shop_name: 'Corner Repairs' }),
  employee_count,
  app_version: '0.1.11',
});

describe('needsSetup', () => {
  it.each([
    [false, 0, true],
    [false, 1, true],
    // Saved settings without an owner: nobody could sign in, so set-up runs again.
    [true, 0, true],
    [true, 1, false],
  ])('setup_complete %s with %d employees → %s', (done, count, want) => expect(needsSetup(done, count)).toBe(want));
});

describe('the gate', () => {
  it('shows the start-up failure with the error text', async () => {
    fakeBridge(() => {
      throw 'database error: file is not a database';
    });
    await render(<App />);
    await settle();
    expect(text()).toContain('Couldn’t start the app');
    expect(text()).toContain('database error: file is not a database');
  });

  it.each([
    ['a first start', boot(false, 0)],
    ['settings saved but no owner yet', boot(true, 0)],
  ])('shows the setup wizard on %s', async (_, reply) => {
    fakeBridge((cmd) => (cmd === 'app_bootstrap' ? reply : null));
    await render(<App />);
    await waitForText('Welcome — let’s set up');
    expect(text()).toContain('Step 1 of 3: Your shop');
  });

  it('signs in, keeps the route, and signs out back to the sign-in screen', async () => {
    window.location.hash = '#/';
    const staff = [
      employee({ id: 1, name: 'Alex Morgan' }),
      employee({ id: 2, name: 'Dana Fox', role: 'technician', active: false }),
      employee({ id: 3, name: 'Kim Lo', role: 'technician', permissions: { reports: false } }),
    ];
    const calls = fakeBridge((cmd, args) => {
      if (cmd === 'app_bootstrap') return boot(true, 3);
      if (cmd === 'list_employees') return staff;
      if (cmd === 'sign_in_employee') return staff.find((e) => e.id === args.id);
      if (cmd === 'plugin:updater|check') return null;
      return null;
    });
    await render(<App />);
    await settle();
    expect(text()).toContain('Who’s using Corvane?');
    expect(text()).not.toContain('Dana Fox');

    await click(byRole('button', /^Kim Lo/));
    await waitForText('Corner Repairs');
    expect(calls.find((c) => c.command === 'sign_in_employee')?.args).toEqual({ id: 3, password: null });
    const nav = document.querySelector('nav')!;
    expect(text(nav)).toContain('Repairs');
    expect(text(nav)).not.toContain('Reports');
    expect(text(nav)).not.toContain('Logging');
    expect(text()).toContain('Kim Lo');

    await click(byRole('button', 'Sign out'));
    await settle();
    expect(calls.some((c) => c.command === 'sign_out')).toBe(true);
    expect(text()).toContain('Who’s using Corvane?');
  });
});
