import { invoke } from './bridge';

// Adapter to the window shell's updater plugin: the only module that knows how the shell names its
// updater operations and how it delivers download progress.

export interface AvailableUpdate {
  version: string;
  body?: string;
  date?: string;
}

export type UpdateProgress =
  | { event: 'Started'; contentLength?: number }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };

const PROGRESS_EVENT = 'corvane:updater-progress';

/** Null when there is no newer version. */
export async function checkForUpdate(): Promise<AvailableUpdate | null> {
  return (await invoke<AvailableUpdate | null>('plugin:updater|check', {})) ?? null;
}

/** Resolves once the package is installed; progress arrives through `onEvent` meanwhile. */
export async function downloadAndInstall(onEvent: (progress: UpdateProgress) => void): Promise<void> {
  const listener = (e: Event) => onEvent((e as CustomEvent<UpdateProgress>).detail);
  window.addEventListener(PROGRESS_EVENT, listener);
  try {
    await invoke('plugin:updater|download_and_install', {});
  } finally {
    window.removeEventListener(PROGRESS_EVENT, listener);
  }
}
