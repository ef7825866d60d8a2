import { afterEach, describe, expect, it } from 'vitest';
import { fakeBridge } from '../test/dom';
import { api } from './api';
import commandNames from './commandNames.json';

afterEach(() => {
  delete window.corvane;
});

function record() {
  return fakeBridge(() => null);
}

describe('argument objects', () => {
  const cases: Array<{ what: string; run: () => Promise<unknown>; command: string; args: Record<string, unknown> }> = [
    { what: 'signInEmployee with the id alone', run: () => api.signInEmployee(5), command: 'sign_in_employee', args: { id: 5, password: null } },
    { what: 'signInEmployee with a password', run: () => api.signInEmployee(5, 'pw'), command: 'sign_in_employee', args: { id: 5, password: 'pw' } },
    { what: 'listTickets without arguments', run: () => api.listTickets(), command: 'list_tickets', args: { filter: null, search: null } },
    {
      what: 'listProducts with a query alone',
      run: () => api.listProducts('x'),
      command: 'list_products',
      args: { query: 'x', lowStockOnly: false, includeArchived: false, category: null },
    },
    {
      what: 'listProducts with null flags keeps the defaults',
      run: () => api.listProducts(null, null, true, 'Screens'),
      command: 'list_products',
      args: { query: null, lowStockOnly: false, includeArchived: true, category: 'Screens' },
    },
    { what: 'listSales defaults its limit to 100', run: () => api.listSales(), command: 'list_sales', args: { limit: 100 } },
    { what: 'listSales with a limit', run: () => api.listSales(5), command: 'list_sales', args: { limit: 5 } },
    { what: 'lineItemSuggestions defaults its limit to 8', run: () => api.lineItemSuggestions('scr'), command: 'line_item_suggestions', args: { query: 'scr', limit: 8 } },
    { what: 'bootstrap sends app_bootstrap', run: () => api.bootstrap(), command: 'app_bootstrap', args: {} },
    { what: 'no parameters, empty object', run: () => api.signOut(), command: 'sign_out', args: {} },
    { what: 'search sends no limit as null', run: () => api.search('ann'), command: 'search', args: { query: 'ann', limit: null } },
    {
      what: 'record under its one key',
      run: () => api.createEmployee({ name: 'Sam', role: 'owner' }),
      command: 'create_employee',
      args: { input: { name: 'Sam', role: 'owner' } },
    },
    { what: 'camelCase keys', run: () => api.mergeCustomers(1, 2), command: 'merge_customers', args: { targetId: 1, sourceId: 2 } },
    {
      what: 'an optional in the middle',
      run: () => api.adjustStock(3, -1, 'sale', undefined, 9),
      command: 'adjust_stock',
      args: { productId: 3, delta: -1, reason: 'sale', note: null, employeeId: 9 },
    },
    { what: 'seedTradePreset', run: () => api.seedTradePreset('computer'), command: 'seed_trade_preset', args: { preset: 'computer' } },
  ];
  it.each(cases)('$what', async ({ run, command, args }) => {
    const calls = record();
    await run();
    expect(calls).toEqual([{ command, args }]);
  });

  it('passes the rejection text through unchanged', async () => {
    fakeBridge(() => {
      throw 'Incorrect password.';
    });
    await expect(api.signInEmployee(1, 'x')).rejects.toBe('Incorrect password.');
  });
});

describe('command list', () => {
  const snake = (name: string) => name.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`);

  // Calls every function with placeholder arguments and notes what it sends.
  function sent() {
    const calls = record();
    const out: Array<{ fn: string; arity: number; command: string; keys: string[] }> = [];
    for (const [fn, f] of Object.entries(api) as Array<[string, (...a: unknown[]) => Promise<unknown>]>) {
      void f(...Array.from({ length: f.length }, (_, i) => i + 1));
      const call = calls.at(-1)!;
      out.push({ fn, arity: f.length, command: call.command, keys: Object.keys(call.args) });
    }
    return out;
  }

  it('sends exactly the 136 listed commands, each once', () => {
    const commands = sent().map((s) => s.command);
    expect(commands).toHaveLength(136);
    expect(new Set(commands).size).toBe(136);
    expect([...commands].sort()).toEqual([...commandNames.api].sort());
  });

  it('names each function after its command', () => {
    for (const s of sent()) expect(s.command).toBe(s.fn === 'bootstrap' ? 'app_bootstrap' : snake(s.fn));
  });

  it('sends one key per parameter', () => {
    for (const s of sent()) expect(s.keys, s.fn).toHaveLength(s.arity);
  });

  it('keeps the shell-only commands apart from the client', () => {
    expect(commandNames.direct).toEqual(['startup_timings', 'record_first_render', 'native_print']);
    for (const name of commandNames.direct) expect(commandNames.api).not.toContain(name);
    expect(commandNames.api.length + commandNames.direct.length).toBe(139);
  });
});
