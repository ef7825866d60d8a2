import { useEffect, useState } from 'react';
import { Button } from '../../components/Button';
import { Input, Label, Select } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { formatMoney } from '../../lib/format';

/** Half a cent over the balance is still the balance; more is refused before the back end sees it. */
export const paymentFits = (amount: number, balance: number): boolean => amount > 0 && amount <= balance + 0.005;

export function RecordPaymentModal({
  open,
  onClose,
  balance,
  currencySymbol,
  onConfirm,
}: {
  open: boolean;
  onClose: () => void;
  balance: number;
  currencySymbol: string;
  onConfirm: (method: string, amount: number) => Promise<void>;
}) {
  const money = (v: number) => formatMoney(v, currencySymbol);
  const [method, setMethod] = useState('card');
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (!open) return;
    setBusy(false);
    setText(String(balance));
  }, [open, balance]);

  const amount = Number(text) || 0;
  const over = amount > balance + 0.005;

  async function confirm() {
    setBusy(true);
    try {
      await onConfirm(method, amount);
    } finally {
      setBusy(false);
    }
  }

  return (
    <Modal open={open} onClose={onClose} title="Record payment">
      <div className="amount-row">
        <span className="muted">Balance due</span>
        <span className="amount-big">{money(balance)}</span>
      </div>
      <div className="stack">
        <div className="field">
          <Label htmlFor="payment-method">Method</Label>
          <Select id="payment-method" value={method} onChange={(e) => setMethod(e.target.value)}>
            <option value="cash">Cash</option>
            <option value="card">Card</option>
            <option value="bank">Bank transfer</option>
            <option value="other">Other</option>
          </Select>
        </div>
        <div className="field">
          <Label htmlFor="payment-amount">Amount</Label>
          <Input id="payment-amount" type="number" step="0.01" autoFocus value={text} onChange={(e) => setText(e.target.value)} />
          {over ? <span className="warning-text small">Amount can’t exceed the {money(balance)} balance due.</span> : null}
        </div>
      </div>
      <div className="dialog-actions">
        <Button variant="ghost" disabled={busy} onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={busy || !paymentFits(amount, balance)} onClick={() => void confirm()}>
          Record {money(amount)}
        </Button>
      </div>
    </Modal>
  );
}
