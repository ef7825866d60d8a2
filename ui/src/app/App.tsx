import { ConfirmDialog } from '../components/ConfirmDialog';
import { ToastStack } from '../components/ToastStack';
import { Gate } from './Gate';
import { AppProvider } from './provider';

export function App() {
  return (
    <AppProvider>
      <Gate />
      <ToastStack />
      <ConfirmDialog />
    </AppProvider>
  );
}
