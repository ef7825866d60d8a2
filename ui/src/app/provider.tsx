import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { api } from '../lib/api';
import type { Bootstrap, Employee, ShopSettings } from '../lib/types';
import { CentredMessage, StartupFailure } from './screens';

export interface AppContextValue {
  settings: ShopSettings;
  employee_count: number;
  app_version: string;
  currentUser: Employee | null;
  signIn: (employee: Employee) => void;
  signOut: () => void;
  refresh: () => Promise<void>;
}

const AppContext = createContext<AppContextValue | null>(null);

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error('useApp must be used within <AppProvider>');
  return value;
}

// The signed-in employee lives only in the page's memory: a reload asks who is using the
// computer again.
export function AppProvider({ children }: { children: ReactNode }) {
  const [boot, setBoot] = useState<Bootstrap | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [currentUser, setCurrentUser] = useState<Employee | null>(null);

  useEffect(() => {
    let live = true;
    api.bootstrap().then(
      (reply) => live && setBoot(reply),
      (e) => live && setError(String(e)),
    );
    return () => {
      live = false;
    };
  }, []);

  const refresh = useCallback(async () => {
    setBoot(await api.bootstrap());
  }, []);

  const signOut = useCallback(() => {
    api.signOut().catch(() => {
      // Already signed out on the page; nothing to tell the user.
    });
    setCurrentUser(null);
  }, []);

  const value = useMemo<AppContextValue | null>(
    () =>
      boot && {
        settings: boot.settings,
        employee_count: boot.employee_count,
        app_version: boot.app_version,
        currentUser,
        signIn: setCurrentUser,
        signOut,
        refresh,
      },
    [boot, currentUser, signOut, refresh],
  );

  if (error !== null) return <StartupFailure error={error} />;
  if (!value) return <CentredMessage>Loading…</CentredMessage>;
  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}
