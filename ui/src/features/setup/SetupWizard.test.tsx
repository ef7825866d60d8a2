import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { AppProvider, useApp } from '../../app/provider';
import { byRole, cleanup, click, defaultSettings, employee, fakeBridge, render, settle, text, type } from '../../test/dom';
import { toastStore } from '../../lib/toast';
import type { ShopSettings } from '../../lib/types';
import { SetupWizard } from './SetupWizard';

afterEach(() => {
  cleanup();
  delete window.corvane;
});

function SignedInAs() {
  const { currentUser } = useApp();
  return currentUser ? <p>signed in as {currentUser.name}</p> : <SetupWizard />;
}

async function show(fail?: string) {
  let saved: ShopSettings | null = null;
  const calls = fakeBridge((cmd, args) => {
    if (cmd === fail) throw `${cmd} refused`;
    switch (cmd) {
      case 'app_bootstrap':
        return { settings: saved ?? defaultSettings(), employee_count: saved ? 1 : 0, app_version: '1' };
      case 'save_settings':
        saved = args.settings as ShopSettings;
        return null;
      case 'create_employee':
        return 1;
      case 'sign_in_employee':
        return employee({ id: 1, name: 'Sam Lee' });
      default:
        return null;
    }
  });
  await render(
    <AppProvider>
      <SignedInAs />
    </AppProvider>,
  );
  await settle();
  return calls;
}

const input = (id: string) => document.getElementById(id) as HTMLInputElement;
const chooseCountry = async (code: string) => {
  const select = document.getElementById('setup-country') as HTMLSelectElement;
  await act(async () => {
    select.value = code;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
};
const disabled = (name: string) => byRole('button', name).hasAttribute('disabled');

describe('SetupWizard', () => {
  it('walks shop, trade and first user, then signs the owner in', async () => {
    const calls = await show();
    expect(text()).toContain('Step 1 of 3: Your shop');
    expect(disabled('Back')).toBe(true);

    await type(input('setup-shop-name'), '   ');
    expect(disabled('Continue')).toBe(true);
    await type(input('setup-shop-name'), 'Corner Repairs ');
    await chooseCountry('IE');
    expect(text()).toContain('Sets your currency (EUR) and VAT rate (23%). You can change these anytime in Settings.');
    await click(byRole('button', 'Continue'));

    expect(text()).toContain('Step 2 of 3: Your trade');
    expect(byRole('button', /^Other \/ General/).getAttribute('aria-pressed')).toBe('true');
    await click(byRole('button', /^Computer \/ Phone/));
    expect(byRole('button', /^Computer \/ Phone/).getAttribute('aria-pressed')).toBe('true');
    await click(byRole('button', 'Continue'));

    expect(text()).toContain('Step 3 of 3: First user');
    await type(input('setup-owner-name'), '  ');
    expect(disabled('Finish setup')).toBe(true);
    await type(input('setup-owner-name'), ' Sam Lee ');
    await click(byRole('button', 'Finish setup'));
    await settle();

    expect(text()).toContain('signed in as Sam Lee');
    const sent = calls.filter((c) => c.command !== 'app_bootstrap');
    expect(sent.map((c) => c.command)).toEqual(['save_settings', 'seed_trade_preset', 'create_employee', 'sign_in_employee']);
    expect(sent[0].args.settings).toMatchObject({
      shop_name: 'Corner Repairs ',
      country: 'IE',
      currency: 'EUR',
      currency_symbol: '€',
      tax_label: 'VAT',
      tax_rate: 0.23,
      locale: 'en-IE',
      trade_preset: 'computer',
      setup_complete: true,
    });
    expect(sent[1].args).toEqual({ preset: 'computer' });
    expect(sent[2].args).toEqual({ input: { name: 'Sam Lee', role: 'owner' } });
    expect(sent[3].args).toEqual({ id: 1, password: null });
  });

  it('rounds the Barbados rate for the note and keeps choices on the way back', async () => {
    await show();
    await type(input('setup-shop-name'), 'Bridgetown Fix');
    await chooseCountry('BB');
    expect(text()).toContain('Sets your currency (BBD) and VAT rate (18%).');
    await click(byRole('button', 'Continue'));
    await click(byRole('button', /^Watch \/ Jewellery/));
    await click(byRole('button', 'Continue'));
    await click(byRole('button', 'Back'));
    expect(byRole('button', /^Watch \/ Jewellery/).getAttribute('aria-pressed')).toBe('true');
    await click(byRole('button', 'Back'));
    expect(input('setup-shop-name').value).toBe('Bridgetown Fix');
    expect((document.getElementById('setup-country') as HTMLSelectElement).value).toBe('BB');
  });

  it('stays on the last step with the button usable after a failure, and says why', async () => {
    const calls = await show('seed_trade_preset');
    await type(input('setup-shop-name'), 'Shop');
    await click(byRole('button', 'Continue'));
    await click(byRole('button', 'Continue'));
    await type(input('setup-owner-name'), 'Sam');
    await click(byRole('button', 'Finish setup'));
    await settle();
    expect(calls.map((c) => c.command)).not.toContain('create_employee');
    expect(text()).toContain('Step 3 of 3: First user');
    expect(disabled('Finish setup')).toBe(false);
    expect(toastStore.get().at(-1)).toMatchObject({ kind: 'error', msg: "Couldn't finish setup: seed_trade_preset refused" });
  });
});
