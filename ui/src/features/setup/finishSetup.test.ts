import { describe, expect, it } from 'vitest';
import { defaultSettings, employee } from '../../test/dom';
import type { Employee, ShopSettings } from '../../lib/types';
import { finishSetup, type FinishDeps } from './finishSetup';

function fakeDeps(failAt?: string) {
  const log: Array<[string, unknown]> = [];
  const step = <T,>(name: string, arg: unknown, reply: T) => {
    log.push([name, arg]);
    return name === failAt ? Promise.reject(`${name} failed`) : Promise.resolve(reply);
  };
  const deps: FinishDeps = {
    api: {
      saveSettings: (s: ShopSettings) => step('saveSettings', s, null),
      seedTradePreset: (p: string) => step('seedTradePreset', p, null),
      createEmployee: (input) => step('createEmployee', input, 7),
      signInEmployee: (id, password) => step('signInEmployee', [id, password], employee({ id: 7 })),
    },
    refresh: () => step('refresh', null, undefined),
    signIn: (e: Employee) => void log.push(['signIn', e.id]),
  };
  return { deps, log, names: () => log.map(([n]) => n) };
}

const draft = defaultSettings({ shop_name: '  Corner Repairs ', trade_preset: 'computer' });

describe('finishSetup', () => {
  it('saves, seeds, creates the owner, reloads, then signs in, in that order', async () => {
    const { deps, log, names } = fakeDeps();
    await finishSetup(deps, draft, '  Sam Lee ', { ownerId: null });
    expect(names()).toEqual(['saveSettings', 'seedTradePreset', 'createEmployee', 'refresh', 'signInEmployee', 'signIn']);
    const saved = log[0][1] as ShopSettings;
    expect(saved.setup_complete).toBe(true);
    expect(saved.shop_name).toBe('  Corner Repairs ');
    expect(log[1][1]).toBe('computer');
    expect(log[2][1]).toEqual({ name: 'Sam Lee', role: 'owner' });
    expect(log[4][1]).toEqual([7, null]);
  });

  it.each(['saveSettings', 'seedTradePreset', 'createEmployee', 'refresh', 'signInEmployee'])(
    'stops at the first failure: %s',
    async (failAt) => {
      const { deps, names } = fakeDeps(failAt);
      await expect(finishSetup(deps, draft, 'Sam', { ownerId: null })).rejects.toBe(`${failAt} failed`);
      expect(names().at(-1)).toBe(failAt);
    },
  );

  it('does not create a second owner when retried after the owner exists', async () => {
    const progress = { ownerId: null as number | null };
    const first = fakeDeps('refresh');
    await expect(finishSetup(first.deps, draft, 'Sam', progress)).rejects.toBeDefined();
    expect(progress.ownerId).toBe(7);
    const retry = fakeDeps();
    await finishSetup(retry.deps, draft, 'Sam', progress);
    expect(retry.names()).toEqual(['refresh', 'signInEmployee', 'signIn']);
  });
});
