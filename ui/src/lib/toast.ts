import { createStore } from './store';

export type ToastKind = 'info' | 'success' | 'error';

export interface Toast {
  id: number;
  msg: string;
  kind: ToastKind;
}

const LIFETIME_MS: Record<ToastKind, number> = { info: 3500, success: 3500, error: 6000 };

export const toastStore = createStore<readonly Toast[]>([]);
let nextId = 1;

function show(msg: string, kind: ToastKind): void {
  const id = nextId++;
  toastStore.set([...toastStore.get(), { id, msg, kind }]);
  setTimeout(() => toastStore.set(toastStore.get().filter((t) => t.id !== id)), LIFETIME_MS[kind]);
}

export const toast = Object.assign((msg: string) => show(msg, 'info'), {
  success: (msg: string) => show(msg, 'success'),
  error: (msg: string) => show(msg, 'error'),
});
