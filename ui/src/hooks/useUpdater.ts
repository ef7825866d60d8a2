import { useCallback, useState } from 'react';
import { checkUpdate, installUpdate, type UpdateState } from '../lib/updateFlow';

export function useUpdater(): {
  state: UpdateState;
  checkNow: (silent?: boolean) => Promise<boolean>;
  installNow: () => Promise<void>;
} {
  const [state, setState] = useState<UpdateState>({ phase: 'idle' });
  const checkNow = useCallback((silent = false) => checkUpdate(silent, setState), []);
  const installNow = useCallback(() => installUpdate(setState), []);
  return { state, checkNow, installNow };
}
