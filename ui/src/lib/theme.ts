import { createStore } from './store';

// Display preferences live in the web view's local storage, not in the database: they belong to
// the computer, not to the shop. They are applied when this module loads, before the first render.

export type Theme = 'light' | 'dark' | 'system';

export const SCALE_MIN = 100;
export const SCALE_MAX = 200;
const THEME_KEY = 'corvane.theme';
const SCALE_KEY = 'corvane.scale';

export interface ThemeState {
  theme: Theme;
  scale: number;
  resolvedDark: boolean;
}

function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStored(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Storage refused (private profile or full): the choice still applies for this page load.
  }
}

export function parseTheme(raw: string | null): Theme {
  return raw === 'light' || raw === 'dark' || raw === 'system' ? raw : 'system';
}

export function parseScale(raw: string | null): number {
  if (raw === null || raw.trim() === '') return SCALE_MIN;
  const n = Number(raw);
  return Number.isFinite(n) && n >= SCALE_MIN && n <= SCALE_MAX ? n : SCALE_MIN;
}

export const clampScale = (percent: number): number =>
  Math.min(SCALE_MAX, Math.max(SCALE_MIN, Math.round(Number.isFinite(percent) ? percent : SCALE_MIN)));

function darkQuery(): MediaQueryList | null {
  return typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-color-scheme: dark)') : null;
}

const systemPrefersDark = () => darkQuery()?.matches ?? false;

function resolve(theme: Theme, scale: number): ThemeState {
  return { theme, scale, resolvedDark: theme === 'dark' || (theme === 'system' && systemPrefersDark()) };
}

export const themeStore = createStore<ThemeState>(
  resolve(parseTheme(readStored(THEME_KEY)), parseScale(readStored(SCALE_KEY))),
);

function apply(state: ThemeState): void {
  const root = document.documentElement;
  root.classList.toggle('dark', state.resolvedDark);
  root.style.setProperty('zoom', String(state.scale / 100));
}

function update(next: ThemeState): void {
  apply(next);
  themeStore.set(next);
}

export function setTheme(theme: Theme): void {
  writeStored(THEME_KEY, theme);
  update(resolve(theme, themeStore.get().scale));
}

export function toggleTheme(): void {
  setTheme(themeStore.get().resolvedDark ? 'light' : 'dark');
}

export function setScale(percent: number): void {
  const scale = clampScale(percent);
  writeStored(SCALE_KEY, String(scale));
  update(resolve(themeStore.get().theme, scale));
}

apply(themeStore.get());
darkQuery()?.addEventListener('change', () => {
  const { theme, scale } = themeStore.get();
  if (theme === 'system') update(resolve(theme, scale));
});
