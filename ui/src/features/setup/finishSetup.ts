import type { Api } from '../../lib/api';
import type { Employee, ShopSettings } from '../../lib/types';

export interface FinishDeps {
  api: Pick<Api, 'saveSettings' | 'seedTradePreset' | 'createEmployee' | 'signInEmployee'>;
  refresh: () => Promise<void>;
  signIn: (employee: Employee) => void;
}

/** Carried between attempts: once the owner exists, a retry must not try to create another. */
export interface FinishProgress {
  ownerId: number | null;
}

// Each call waits for the one before and the first failure ends the run; what was done stays done.
export async function finishSetup(
  deps: FinishDeps,
  settings: ShopSettings,
  ownerName: string,
  progress: FinishProgress,
): Promise<void> {
  if (progress.ownerId === null) {
    await deps.api.saveSettings({ ...settings, setup_complete: true });
    await deps.api.seedTradePreset(settings.trade_preset);
    progress.ownerId = await deps.api.createEmployee({ name: ownerName.trim(), role: 'owner' });
  }
  await deps.refresh();
  deps.signIn(await deps.api.signInEmployee(progress.ownerId, null));
}
