import { useSyncExternalStore } from 'react';
import { Button } from './Button';
import { Modal } from './Modal';
import { confirmStore } from '../lib/confirm';

export function ConfirmDialog() {
  const open = useSyncExternalStore(confirmStore.subscribe, confirmStore.get);
  if (!open) return null;
  const { request, answer } = open;
  return (
    <Modal open onClose={() => answer(false)} title={request.title} className="modal-confirm">
      {request.message ? <p className="muted pre-line">{request.message}</p> : null}
      <div className="dialog-actions">
        <Button variant="ghost" onClick={() => answer(false)}>
          {request.cancelText ?? 'Cancel'}
        </Button>
        <Button variant={request.danger ? 'danger' : 'primary'} onClick={() => answer(true)}>
          {request.confirmText ?? 'Confirm'}
        </Button>
      </div>
    </Modal>
  );
}
