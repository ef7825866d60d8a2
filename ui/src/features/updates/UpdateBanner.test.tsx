import { afterEach, describe, expect, it } from 'vitest';
import { byRole, cleanup, click, fakeBridge, render, settle, text } from '../../test/dom';
import { UpdateBanner } from './UpdateBanner';

afterEach(() => {
  cleanup();
  delete window.corvane;
});

describe('UpdateBanner', () => {
  it('checks silently on display and shows nothing when up to date or offline', async () => {
    const calls = fakeBridge(() => {
      throw 'dns error';
    });
    const { container } = await render(<UpdateBanner />);
    await settle();
    expect(calls.map((c) => c.command)).toContain('plugin:updater|check');
    expect(container.innerHTML).toBe('');
  });

  it('offers an available update and installs it on "Update now"', async () => {
    const calls = fakeBridge((cmd) => (cmd === 'plugin:updater|check' ? { version: '2.0.0' } : null));
    await render(<UpdateBanner />);
    await settle();
    expect(text()).toContain('Version 2.0.0 is available.');
    await click(byRole('button', 'Update now'));
    await settle();
    expect(calls.map((c) => c.command)).toEqual(
      expect.arrayContaining(['plugin:updater|download_and_install', 'plugin:process|restart']),
    );
  });
});
