import { beforeEach, describe, expect, it, vi } from 'vitest';
import { clampScale, parseScale, parseTheme } from './theme';

describe('stored values', () => {
  it.each<[string | null, number]>([
    [null, 100],
    ['150', 150],
    ['200', 200],
    ['250', 100],
    ['-1', 100],
    ['big', 100],
    ['', 100],
    ['Infinity', 100],
  ])('scale %j reads as %d', (raw, want) => expect(parseScale(raw)).toBe(want));

  it.each<[string | null, string]>([
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['Dark', 'system'],
    [null, 'system'],
  ])('theme %j reads as %s', (raw, want) => expect(parseTheme(raw)).toBe(want));

  it.each<[number, number]>([
    [150.6, 151],
    [99, 100],
    [201, 200],
    [Number.NaN, 100],
  ])('setScale(%d) stores %d', (input, want) => expect(clampScale(input)).toBe(want));
});

// A machine that prefers dark, with a switch the test can flip.
function prefersDark(initially: boolean) {
  const listeners: Array<() => void> = [];
  const query = {
    matches: initially,
    addEventListener: (_: string, l: () => void) => listeners.push(l),
  };
  window.matchMedia = vi.fn(() => query as unknown as MediaQueryList);
  return (dark: boolean) => {
    query.matches = dark;
    listeners.forEach((l) => l());
  };
}

describe('applying the theme', () => {
  beforeEach(() => {
    vi.resetModules();
    localStorage.clear();
    document.documentElement.className = '';
  });

  const isDark = () => document.documentElement.classList.contains('dark');

  it('applies the stored values when the module loads', async () => {
    prefersDark(false);
    localStorage.setItem('corvane.theme', 'dark');
    localStorage.setItem('corvane.scale', '125');
    const theme = await import('./theme');
    expect(isDark()).toBe(true);
    expect(document.documentElement.style.getPropertyValue('zoom')).toBe('1.25');
    expect(theme.themeStore.get()).toEqual({ theme: 'dark', scale: 125, resolvedDark: true });
  });

  it('brings the dark class back only with "system" on a machine that prefers dark', async () => {
    prefersDark(true);
    const theme = await import('./theme');
    expect(isDark()).toBe(true);
    theme.setTheme('dark');
    expect(isDark()).toBe(true);
    theme.setTheme('light');
    expect(isDark()).toBe(false);
    theme.setTheme('system');
    expect(isDark()).toBe(true);
    expect(localStorage.getItem('corvane.theme')).toBe('system');
  });

  it('follows the desktop only while the theme is "system"', async () => {
    const flip = prefersDark(false);
    const theme = await import('./theme');
    flip(true);
    expect(isDark()).toBe(true);
    theme.setTheme('light');
    flip(false);
    flip(true);
    expect(isDark()).toBe(false);
  });

  it('toggles away from "system" to the opposite of what shows', async () => {
    prefersDark(true);
    const theme = await import('./theme');
    theme.toggleTheme();
    expect(theme.themeStore.get().theme).toBe('light');
    theme.toggleTheme();
    expect(theme.themeStore.get().theme).toBe('dark');
  });

  it('stores the rounded scale and zooms the root', async () => {
    prefersDark(false);
    const theme = await import('./theme');
    theme.setScale(150.6);
    expect(localStorage.getItem('corvane.scale')).toBe('151');
    expect(document.documentElement.style.getPropertyValue('zoom')).toBe('1.51');
  });
});
