import { useSyncExternalStore } from 'react';
import { setScale, setTheme, themeStore, toggleTheme, type Theme } from '../lib/theme';

export function useTheme(): {
  theme: Theme;
  scale: number;
  resolvedDark: boolean;
  setTheme: (theme: Theme) => void;
  toggleTheme: () => void;
  setScale: (percent: number) => void;
} {
  const state = useSyncExternalStore(themeStore.subscribe, themeStore.get);
  return { ...state, setTheme, toggleTheme, setScale };
}

