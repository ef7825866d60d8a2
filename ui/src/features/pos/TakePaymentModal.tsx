import { useEffect, useState, type ComponentType } from 'react';
import Banknote from 'lucide-react/icons/banknote';
import CreditCard from 'lucide-react/icons/credit-card';
import Landmark from 'lucide-react/icons/landmark';
import Plus from 'lucide-react/icons/plus';
import Wallet from 'lucide-react/icons/wallet';
import X from 'lucide-react/icons/x';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Checkbox } from '../../components/Checkbox';
import { Input, Label, Select } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { cx } from '../../lib/cx';
import { formatMoney } from '../../lib/format';
import type { CashExtras, Tender } from '../../lib/salesRecords';
import { allocateTenders, roundCents, singleTender, splitSummary, type SplitRow } from './tenders';

const METHODS: { value: string; label: string; icon: ComponentType<{ size?: number; 'aria-hidden'?: boolean }> }[] = [
  { value: 'cash', label: 'Cash', icon: Banknote },
  { value: 'card', label: 'Card', icon: CreditCard },
  { value: 'bank', label: 'Bank', icon: Landmark },
  { value: 'other', label: 'Other', icon: Wallet },
];

const numberOf = (text: string): number => (text.trim() === '' ? Number.NaN : Number(text));

export function TakePaymentModal({
  open,
  total,
  busy,
  onClose,
  onComplete,
}: {
  open: boolean;
  total: number;
  busy: boolean;
  onClose: () => void;
  onComplete: (tenders: Tender[], extras: CashExtras | null) => void;
}) {
  const { settings } = useApp();
  const money = (v: number) => formatMoney(v, settings.currency_symbol);
  const due = roundCents(total);
  const [split, setSplit] = useState(false);
  const [method, setMethod] = useState('cash');
  const [tendered, setTendered] = useState(String(due));
  const [rows, setRows] = useState<{ key: number; method: string; text: string }[]>([]);

  useEffect(() => {
    if (!open) return;
    setSplit(false);
    setMethod('cash');
    setTendered(String(due));
    setRows([{ key: Date.now(), method: 'cash', text: String(due) }]);
  }, [open, due]);

  const splitRows: SplitRow[] = rows.map((r) => ({ method: r.method, amount: numberOf(r.text) }));
  const summary = splitSummary(splitRows, due);
  const single = singleTender(method, Number.isFinite(numberOf(tendered)) ? numberOf(tendered) : 0, due);
  const ready = (split ? summary.canComplete : single.canComplete) && !busy && due > 0;

  function complete() {
    if (!ready) return;
    if (split) {
      const { tenders, extras } = allocateTenders(splitRows, due);
      onComplete(tenders, extras);
    } else onComplete(single.tenders, single.extras);
  }

  return (
    <Modal open={open} onClose={busy ? () => undefined : onClose} title="Take payment">
      <div className="amount-row">
        <span className="muted">Amount due</span>
        <span className="amount-big">{money(due)}</span>
      </div>
      <div className="stack">
        <div className="card-header-row">
          <Label>Payment</Label>
          <Checkbox checked={split} onChange={setSplit} label="Split across methods" />
        </div>
        {!split ? (
          <>
            <div className="method-tiles" role="radiogroup" aria-label="Payment method">
              {METHODS.map(({ value, label, icon: Icon }) => (
                <button
                  key={value}
                  type="button"
                  role="radio"
                  aria-checked={method === value}
                  className={cx('method-tile', method === value && 'is-selected')}
                  onClick={() => {
                    setMethod(value);
                    setTendered(String(due));
                  }}
                >
                  <Icon size={20} aria-hidden />
                  {label}
                </button>
              ))}
            </div>
            {method === 'cash' ? (
              <div className="grid-2">
                <div className="field">
                  <Label htmlFor="cash-tendered">Cash tendered</Label>
                  <Input id="cash-tendered" type="number" step="0.01" value={tendered} onChange={(e) => setTendered(e.target.value)} />
                </div>
                <div className="field">
                  <Label>Change</Label>
                  <div className="amount-big" aria-label="Change">
                    {money(single.change)}
                  </div>
                </div>
              </div>
            ) : null}
          </>
        ) : (
          <>
            {rows.map((r, i) => (
              <div key={r.key} className="split-row">
                <Select
                  aria-label="Tender method"
                  value={r.method}
                  onChange={(e) => setRows(rows.map((x, j) => (j === i ? { ...x, method: e.target.value } : x)))}
                >
                  {METHODS.map((m) => (
                    <option key={m.value} value={m.value}>
                      {m.label}
                    </option>
                  ))}
                </Select>
                <Input
                  aria-label="Tender amount"
                  type="number"
                  step="0.01"
                  value={r.text}
                  onChange={(e) => setRows(rows.map((x, j) => (j === i ? { ...x, text: e.target.value } : x)))}
                />
                {rows.length >= 2 ? (
                  <Button variant="ghost" size="sm" aria-label="Remove tender" onClick={() => setRows(rows.filter((_, j) => j !== i))}>
                    <X size={16} aria-hidden />
                  </Button>
                ) : null}
              </div>
            ))}
            <div>
              <Button
                variant="secondary"
                size="sm"
                onClick={() =>
                  setRows([...rows, { key: Date.now() + rows.length, method: 'card', text: String(Math.max(0, roundCents(due - summary.entered))) }])
                }
              >
                <Plus size={16} aria-hidden /> Add tender
              </Button>
            </div>
            <div className="pay-summary">
              <div className="total-row">
                <span>Entered</span>
                <span>{money(summary.entered)}</span>
              </div>
              {summary.owing > 0.005 ? (
                <div className="total-row warning-text">
                  <span>Still owing</span>
                  <span>{money(summary.owing)}</span>
                </div>
              ) : (
                <div className="total-row">
                  <span>Change</span>
                  <span>{money(summary.change)}</span>
                </div>
              )}
              {summary.tooMuchNonCash ? <div className="danger-text small">Card/bank tenders can&apos;t exceed the amount due.</div> : null}
            </div>
          </>
        )}
      </div>
      <div className="dialog-actions">
        <Button variant="ghost" disabled={busy} onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!ready} onClick={complete}>
          {busy ? 'Completing…' : 'Complete sale'}
        </Button>
      </div>
    </Modal>
  );
}
