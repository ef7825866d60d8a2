import { afterEach, describe, expect, it } from 'vitest';
import { AppProvider } from '../../app/provider';
import { toastStore } from '../../lib/toast';
import { byRole, cleanup, click, defaultSettings, fakeBridge, render, settle, text } from '../../test/dom';
import { ShopDetailsSection } from './ShopDetailsSection';

afterEach(cleanup);

describe('shop details save', () => {
  const cases = [
    { what: 'a refused save', save: 'This action requires an Owner sign-in.', reread: null, saved: false, toast: 'This action requires an Owner sign-in.' },
    { what: 'a save whose re-read fails', save: null, reread: 'database is locked', saved: true, toast: "Saved, but the app couldn't reload the settings: database is locked" },
    { what: 'a save and re-read', save: null, reread: null, saved: true, toast: undefined },
  ];
  it.each(cases)('shows the outcome of $what', async ({ save, reread, saved, toast }) => {
    toastStore.set([]);
    let boots = 0;
    fakeBridge((command) => {
      if (command === 'app_bootstrap') {
        if (boots++ > 0 && reread) throw reread;
        return { settings: defaultSettings(), employee_count: 1, app_version: '1' };
      }
      if (command === 'save_settings' && save) throw save;
      return null;
    });
    await render(
      <AppProvider>
        <ShopDetailsSection />
      </AppProvider>,
    );
    await settle();
    await click(byRole('button', 'Save changes'));
    await settle();
    expect(text().includes('Saved')).toBe(saved);
    expect(toastStore.get().at(-1)?.msg).toBe(toast);
    expect(byRole('button', 'Save changes').hasAttribute('disabled')).toBe(false);
  });
});
