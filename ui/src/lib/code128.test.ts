import { describe, expect, it } from 'vitest';
import { barRuns, code128Modules, code128Values, modulePattern } from './code128';

describe('code128', () => {
  const vectors = [
    { value: 'P42', want: [104, 48, 20, 18, 40, 106] },
    { value: '1001', want: [104, 17, 16, 16, 17, 63, 106] },
    { value: '', want: [104, 1, 106] },
    { value: 'é1\t0', want: code128Values('10') },
  ];
  it.each(vectors)('values of "$value"', ({ value, want }) => expect(code128Values(value)).toEqual(want));

  it('has 11-module patterns with an even bar count, all distinct, and a 13-module stop', () => {
    const seen = new Set<string>();
    for (let v = 0; v <= 105; v++) {
      const p = modulePattern(v);
      expect(p, `value ${v}`).toHaveLength(11);
      expect([...p].filter((m) => m === '1').length % 2, `value ${v}`).toBe(0);
      expect(p.startsWith('1') && p.endsWith('0')).toBe(true);
      seen.add(p);
    }
    expect(seen.size).toBe(106);
    expect(modulePattern(106)).toBe('1100011101011');
  });

  it('counts 6 × 11 + 13 modules for "1001" and draws runs only of bars', () => {
    const modules = code128Modules('1001');
    expect(modules).toHaveLength(79);
    const runs = barRuns(modules);
    expect(runs.reduce((n, [, w]) => n + w, 0)).toBe([...modules].filter((m) => m === '1').length);
    expect(runs[0]).toEqual([0, 2]); // Start B opens 11010010000
  });
});
