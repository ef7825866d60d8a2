import { useSyncExternalStore } from 'react';
import CircleAlert from 'lucide-react/icons/circle-alert';
import CircleCheck from 'lucide-react/icons/circle-check';
import Info from 'lucide-react/icons/info';
import { toastStore, type ToastKind } from '../lib/toast';

const ICONS: Record<ToastKind, typeof Info> = { info: Info, success: CircleCheck, error: CircleAlert };

export function ToastStack() {
  const toasts = useSyncExternalStore(toastStore.subscribe, toastStore.get);
  if (toasts.length === 0) return null;
  return (
    <div className="toast-stack">
      {toasts.map((t) => {
        const Icon = ICONS[t.kind];
        return (
          <div key={t.id} role="status" className={`toast toast-${t.kind}`}>
            <Icon size={18} aria-hidden />
            <span>{t.msg}</span>
          </div>
        );
      })}
    </div>
  );
}
