import { useEffect } from 'react';
import { themeStore } from '../../lib/theme';

// A printed page is laid out in real millimetres and inches: the window's display size must not
// scale it, so the zoom is 1 while a print page is shown and the chosen size comes back after.
export function usePrintZoom(): void {
  useEffect(() => {
    const root = document.documentElement;
    root.style.setProperty('zoom', '1');
    return () => root.style.setProperty('zoom', String(themeStore.get().scale / 100));
  }, []);
}
