import { useId, useState } from 'react';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { ChoiceOptions } from '../../components/ChoiceOptions';
import { Input, Label, Select } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { api } from '../../lib/api';
import { toast } from '../../lib/toast';
import { numberFrom, STOCK_MODES, stockChange, stockNote, type Product, type StockMode } from './inventory';

/** The stock dialog of one product; mounted when opened, so it starts afresh each time. */
export function StockModal({ product, onClose, onSaved }: { product: Product; onClose: () => void; onSaved: () => void }) {
  const id = useId();
  const { currentUser } = useApp();
  const [mode, setMode] = useState<StockMode>('add');
  const [qty, setQty] = useState('0');
  const [note, setNote] = useState('');
  const [saving, setSaving] = useState(false);

  async function apply() {
    if (saving) return;
    setSaving(true);
    const employeeId = currentUser?.id ?? null;
    try {
      let stock = product.stock_qty;
      // A count replaces what is on the shelf now, not what the list showed when it was read: a
      // sale or a receipt since then would otherwise be undone. A zero movement reads the stock.
      if (mode === 'set') stock = await api.adjustStock<number>(product.id, 0, 'stocktake', null, employeeId);
      const { delta, reason } = stockChange(mode, numberFrom(qty), stock);
      await api.adjustStock(product.id, delta, reason, stockNote(note), employeeId);
      onSaved();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setSaving(false);
    }
  }

  return (
    <Modal open onClose={onClose} title={`Stock — ${product.name}`}>
      <form
        className="stack"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void apply();
        }}
      >
        <p>
          Current stock: <span className="strong-medium">{product.stock_qty}</span>
        </p>
        <div className="field">
          <Label htmlFor={`${id}-mode`}>Action</Label>
          <Select id={`${id}-mode`} value={mode} onChange={(e) => setMode(e.target.value as StockMode)}>
            <ChoiceOptions choices={STOCK_MODES} />
          </Select>
        </div>
        <div className="field">
          <Label htmlFor={`${id}-qty`}>{mode === 'set' ? 'New count' : 'Quantity'}</Label>
          <Input id={`${id}-qty`} type="number" step={1} autoFocus value={qty} onChange={(e) => setQty(e.target.value)} />
        </div>
        <div className="field">
          <Label htmlFor={`${id}-note`}>Note (optional)</Label>
          <Input
            id={`${id}-note`}
            placeholder="e.g. PO #123, supplier delivery"
            value={note}
            onChange={(e) => setNote(e.target.value)}
          />
        </div>
        <div className="dialog-actions">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={saving}>
            {saving ? 'Saving…' : 'Apply'}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
