import { describe, expect, it } from 'vitest';
import { employee } from '../../test/dom';
import { pathAllowed } from './areaGate';
import { visibleNavItems } from './navigation';

const labels = (who: ReturnType<typeof employee>) => visibleNavItems(who).map((i) => i.label);

describe('sidebar entries', () => {
  it('shows all twelve to an owner, Logging last', () => {
    const all = labels(employee());
    expect(all).toHaveLength(12);
    expect(all.at(-1)).toBe('Logging');
  });

  it('hides Inventory from a technician denied it, and Logging from a non-owner', () => {
    const shown = labels(employee({ role: 'technician', permissions: { inventory: false } }));
    expect(shown).not.toContain('Inventory');
    expect(shown).not.toContain('Logging');
    expect(shown).toContain('Repairs');
  });

  it('shows Sales exactly when Point of Sale is shown', () => {
    const denied = labels(employee({ role: 'cashier', permissions: { pos: false } }));
    expect(denied.filter((l) => l === 'Sales' || l === 'Point of Sale')).toEqual([]);
    const allowed = labels(employee({ role: 'cashier' }));
    expect(allowed).toEqual(expect.arrayContaining(['Sales', 'Point of Sale']));
  });
});

describe('area gate of the main area', () => {
  const tech = employee({ role: 'technician', permissions: { inventory: false } });
  const cases = [
    { path: '/inventory', who: tech, want: false },
    { path: '/purchase-orders/4', who: tech, want: false },
    { path: '/tickets/9', who: tech, want: true },
    { path: '/', who: tech, want: true },
    { path: '/logging', who: employee({ role: 'manager' }), want: false },
    { path: '/logging', who: employee(), want: true },
    { path: '/settings', who: employee({ role: 'manager', permissions: { settings: false } }), want: false },
  ];
  it.each(cases)('$path for $who.role → $want', ({ path, who, want }) => expect(pathAllowed(path, who)).toBe(want));
});
