import { createStore } from './store';

export interface ConfirmRequest {
  title: string;
  message?: string;
  confirmText?: string;
  cancelText?: string;
  danger?: boolean;
}

interface OpenRequest {
  request: ConfirmRequest;
  answer: (yes: boolean) => void;
}

export const confirmStore = createStore<OpenRequest | null>(null);

/** Asks the question in the dialog host; a request still open is answered false first. */
export function confirm(request: ConfirmRequest): Promise<boolean> {
  confirmStore.get()?.answer(false);
  return new Promise<boolean>((resolve) => {
    const open: OpenRequest = {
      request,
      answer: (yes) => {
        if (confirmStore.get() === open) confirmStore.set(null);
        resolve(yes);
      },
    };
    confirmStore.set(open);
  });
}
