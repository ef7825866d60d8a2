import { invoke } from './bridge';

// Adapter to the window shell's updater plugin: the only module that knows how the shell names its
// updater operations and how it delivers download progress.

export interface AvailableUpdate {
  /** The shell's handle of the checked update, passed back to install it. */
  rid: number;
  version: string;
  body?: string | null;
  date?: string | null;
}

export type UpdateProgress =
  | { event: 'Started'; contentLength?: number }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };

// What the shell sends to the `onEvent` function while it downloads.
interface ShellEvent {
  event: 'Started' | 'Progress' | 'Finished';
  data?: { contentLength?: number | null; chunkLength?: number };
}

function toProgress(e: ShellEvent): UpdateProgress {
  if (e.event === 'Started') return { event: 'Started', contentLength: e.data?.contentLength ?? undefined };
  if (e.event === 'Progress') return { event: 'Progress', chunkLength: e.data?.chunkLength ?? 0 };
  return { event: 'Finished' };
}

/** Null when there is no newer version. */
export async function checkForUpdate(): Promise<AvailableUpdate | null> {
  return (await invoke<AvailableUpdate | null>('plugin:updater|check', {})) ?? null;
}

/** Resolves once the package is installed; progress arrives through `onEvent` meanwhile. */
export async function downloadAndInstall(
  update: AvailableUpdate,
  onEvent: (progress: UpdateProgress) => void,
): Promise<void> {
  await invoke('plugin:updater|download_and_install', {
    rid: update.rid,
    onEvent: (e: ShellEvent) => onEvent(toProgress(e)),
  });
}
