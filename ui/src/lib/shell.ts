import { invoke } from './bridge';

// The window shell's own plugins, called directly rather than through the command dispatcher.

export const restartApp = (): Promise<void> => invoke<void>('plugin:process|restart', {});

export const appVersion = (): Promise<string> => invoke<string>('plugin:app|version', {});

/** Opens the address with the desktop's default handler, or with the named program. */
export const openUrl = (url: string, program?: string | null): Promise<void> =>
  invoke<void>('plugin:opener|open_url', { url, with: program ?? null });

export const revealItemInDir = (paths: string | string[]): Promise<void> =>
  invoke<void>('plugin:opener|reveal_item_in_dir', { paths: Array.isArray(paths) ? paths : [paths] });
