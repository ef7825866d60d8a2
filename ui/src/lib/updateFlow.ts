import { restartApp } from './shell';
import { checkForUpdate, downloadAndInstall, type AvailableUpdate } from './updater';

export type UpdateState =
  | { phase: 'idle' }
  | { phase: 'checking' }
  | { phase: 'uptodate' }
  | { phase: 'available'; version: string }
  | { phase: 'downloading'; version: string; percent?: number }
  | { phase: 'installing'; version: string }
  | { phase: 'error'; error: string };

type SetState = (state: UpdateState) => void;

const NETWORK_WORDS = ['network', 'connect', 'dns', 'reach', 'fetch'];

export function friendlyUpdateError(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  const lower = text.toLowerCase();
  return NETWORK_WORDS.some((w) => lower.includes(w))
    ? "Couldn't reach the update server. Check your internet connection."
    : text;
}

// The update found by the last successful check, shared by every user in the page so the banner
// can install what the settings page found and the other way round.
let found: AvailableUpdate | null = null;

export const foundUpdate = (): AvailableUpdate | null => found;

/** Answers true when an update is available. A silent check that fails changes nothing. */
export async function checkUpdate(silent: boolean, setState: SetState): Promise<boolean> {
  if (!silent) setState({ phase: 'checking' });
  try {
    const update = await checkForUpdate();
    if (update) {
      found = update;
      setState({ phase: 'available', version: update.version });
      return true;
    }
    found = null;
    setState({ phase: silent ? 'idle' : 'uptodate' });
    return false;
  } catch (e) {
    if (!silent) setState({ phase: 'error', error: friendlyUpdateError(e) });
    return false;
  }
}

export async function installUpdate(setState: SetState): Promise<void> {
  if (!found) return;
  const update = found;
  const version = update.version;
  let total = 0;
  let received = 0;
  setState({ phase: 'downloading', version, percent: 0 });
  try {
    await downloadAndInstall(update, (p) => {
      if (p.event === 'Started') total = p.contentLength ?? 0;
      else if (p.event === 'Progress') {
        received += p.chunkLength;
        setState({
          phase: 'downloading',
          version,
          percent: total > 0 ? Math.round((received / total) * 100) : undefined,
        });
      } else setState({ phase: 'installing', version });
    });
    await restartApp();
  } catch (e) {
    setState({ phase: 'error', error: friendlyUpdateError(e) });
  }
}

/** The banner's line for a state, or null when the banner shows nothing. */
export function updateBannerText(state: UpdateState): string | null {
  switch (state.phase) {
    case 'available':
      return `Version ${state.version} is available.`;
    case 'downloading':
      return state.percent === undefined
        ? `Downloading version ${state.version}…`
        : `Downloading version ${state.version} — ${state.percent}%`;
    case 'installing':
      return `Installing version ${state.version} — the app will restart.`;
    default:
      return null;
  }
}
