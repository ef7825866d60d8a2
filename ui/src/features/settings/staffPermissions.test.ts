import { describe, expect, it } from 'vitest';
import { allowed, toggled } from './staffPermissions';

describe('staff permissions', () => {
  it.each([
    [{}, 'quotes', false],
    [{ quotes: false }, 'quotes', true],
    [{ quotes: true }, 'quotes', false],
    [null, 'action.delete', false],
  ] as const)('toggling %j at %s stores %s', (perms, key, stored) => {
    expect(toggled(perms, key)[key]).toBe(stored);
  });

  it('keeps the other keys and writes explicit booleans', () => {
    expect(toggled({ reports: false }, 'quotes')).toEqual({ reports: false, quotes: false });
    expect(toggled({ quotes: false }, 'quotes')).toEqual({ quotes: true });
  });

  it('counts only an explicit false as denied', () => {
    expect(allowed({ quotes: 0 }, 'quotes')).toBe(true);
    expect(allowed({ quotes: false }, 'quotes')).toBe(false);
  });
});
