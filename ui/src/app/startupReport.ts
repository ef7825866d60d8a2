import { invoke } from '../lib/bridge';

interface StartupTimings {
  db_open_ms: number;
  backend_ready_ms: number;
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

// Reports how long the first paint took, once per page load.
export async function reportStartup(): Promise<void> {
  await nextFrame();
  await nextFrame();
  const firstRender = Math.round(performance.now());
  try {
    const t = await invoke<StartupTimings>('startup_timings');
    console.info(
      `[startup] db_open=${t.db_open_ms}ms backend_ready=${t.backend_ready_ms}ms first_render=${firstRender}ms`,
    );
    await invoke('record_first_render', { firstRenderMs: firstRender });
  } catch {
    console.info(`[startup] first_render=${firstRender}ms`);
  }
}
