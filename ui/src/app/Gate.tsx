import { lazy, Suspense } from 'react';
import { SignInScreen } from '../features/signin/SignInScreen';
import { useApp } from './provider';
import { CentredMessage } from './screens';

// The router and the layout load after sign-in, and the wizard only on a first run, so the first
// screen comes up on the smallest script.
const RoutedPages = lazy(() => import('./RoutedPages'));
const SetupWizard = lazy(async () => ({ default: (await import('../features/setup/SetupWizard')).SetupWizard }));

/** Set-up is needed until the shop is saved AND an owner exists to sign in. */
export const needsSetup = (setupComplete: boolean, employeeCount: number): boolean =>
  !setupComplete || employeeCount === 0;

export function Gate() {
  const { settings, employee_count, currentUser } = useApp();
  const setup = needsSetup(settings.setup_complete, employee_count);
  if (!setup && !currentUser) return <SignInScreen />;
  return (
    <Suspense fallback={<CentredMessage>Loading…</CentredMessage>}>{setup ? <SetupWizard /> : <RoutedPages />}</Suspense>
  );
}
