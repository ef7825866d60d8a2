import { describe, expect, it } from 'vitest';
import { employee } from '../../test/dom';
import type { SearchHit } from '../../lib/types';
import { pageRows, searchRows } from './searchRows';

const owner = employee();
const manager = employee({ role: 'manager' });
const noInventory = employee({ role: 'technician', permissions: { inventory: false } });

const hit = (kind: string, label: string, area: string): SearchHit => ({ kind, label, sublabel: null, route: '/x', area });

describe('page shortcuts', () => {
  const labels = (text: string, who = owner) => pageRows(text, who).map((r) => r.label);

  it('offers exactly the tax shortcut for "tax" ("takings" does not contain it)', () =>
    expect(labels('tax')).toEqual(['Settings · Tax & currency']));

  it('matches label and keywords in any case, trimmed', () => {
    expect(labels('  TILL ')).toEqual(['Point of Sale']);
    expect(labels('Staff')).toEqual(['Settings · Staff & permissions']);
  });

  it('offers at most the first 6 matching entries in table order for one letter', () => {
    expect(labels('s')).toEqual(['Dashboard', 'Repairs', 'Customers', 'Inventory', 'Purchase orders', 'Point of Sale']);
  });

  it('offers nothing for blank text', () => expect(labels('   ')).toEqual([]));

  it('shows the Logging shortcut to owners only', () => {
    expect(labels('audit')).toEqual(['Logging (owner only)']);
    expect(labels('audit', manager)).toEqual([]);
  });

  it('hides shortcuts of areas the employee may not use', () => {
    expect(labels('stock', noInventory)).toEqual([]);
    expect(labels('po', noInventory)).not.toContain('Purchase orders');
    expect(labels('restock', owner)).toEqual(['Purchase orders']);
  });
});

describe('shown rows', () => {
  it('drops hits of denied areas and orders by group, keeping order within a group', () => {
    const hits = [
      hit('customer', 'Anna', 'customers'),
      hit('repair', '#1001 · Anna', 'repairs'),
      hit('customer', 'Annabel', 'customers'),
      hit('product', 'Antenna', 'inventory'),
      hit('appointment', 'Anna drop-off', 'appointments'),
      hit('invoice', 'Invoice #1002', 'invoices'),
      hit('quote', 'Quote #1001', 'quotes'),
    ];
    const rows = searchRows('anna', hits, noInventory);
    expect(rows.map((r) => `${r.kind}:${r.label}`)).toEqual([
      'customer:Anna',
      'customer:Annabel',
      'repair:#1001 · Anna',
      'quote:Quote #1001',
      'invoice:Invoice #1002',
      'appointment:Anna drop-off',
    ]);
  });

  it('puts page shortcuts first', () => {
    const rows = searchRows('customers', [hit('customer', 'Customers Ltd', 'customers')], owner);
    expect(rows[0].kind).toBe('page');
    expect(rows.at(-1)).toMatchObject({ kind: 'customer', label: 'Customers Ltd' });
  });
});
