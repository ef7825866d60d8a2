import { defineConfig } from 'vitest/config';

// The page is served from the app's own scheme (corvane://app/), so every asset URL is
// relative to the document and nothing is loaded from elsewhere.
export default defineConfig({
  base: './',
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    target: 'es2022',
    sourcemap: false,
    modulePreload: { polyfill: false },
    rollupOptions: {
      // The "use client" markers of the icon set and the router mean nothing in a plain page bundle.
      onwarn(warning, warn) {
        if (warning.code !== 'MODULE_LEVEL_DIRECTIVE') warn(warning);
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
