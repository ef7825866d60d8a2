import { useEffect, useState } from 'react';
import Minus from 'lucide-react/icons/minus';
import Plus from 'lucide-react/icons/plus';
import X from 'lucide-react/icons/x';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Input, Label } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { SearchInput } from '../../components/SearchInput';
import { api } from '../../lib/api';
import { formatMoney } from '../../lib/format';
import { draftLine, lineInput, type DraftLine, type Product, type Template } from '../../lib/salesRecords';
import { toast } from '../../lib/toast';

export function TemplateEditorModal({
  open,
  template,
  onClose,
  onSaved,
}: {
  open: boolean;
  template: Template | null;
  onClose: () => void;
  onSaved: () => void;
}) {
  const { settings } = useApp();
  const [name, setName] = useState('');
  const [note, setNote] = useState('');
  const [lines, setLines] = useState<DraftLine[]>([]);
  const [search, setSearch] = useState('');
  const [results, setResults] = useState<Product[]>([]);
  const [custom, setCustom] = useState('');
  const [price, setPrice] = useState(0);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!open) return;
    setName(template?.name ?? '');
    setNote(template?.note ?? '');
    setLines((template?.items ?? []).map(draftLine));
    setSearch('');
    setCustom('');
    setPrice(0);
  }, [open, template]);

  useEffect(() => {
    if (!open) return;
    let live = true;
    const timer = setTimeout(() => {
      api.listProducts<Product[]>(search, false, false, null).then(
        (list) => live && setResults(list.slice(0, 20)),
        () => undefined,
      );
    }, 150);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [search, open]);

  const update = (key: string, change: Partial<DraftLine>) => setLines(lines.map((l) => (l.key === key ? { ...l, ...change } : l)));

  async function save() {
    setSaving(true);
    const input = { name: name.trim(), note: note.trim() || null, items: lines.map(lineInput) };
    try {
      if (template) await api.updateTemplate(template.id, input);
      else await api.createTemplate(input);
      onSaved();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setSaving(false);
    }
  }

  return (
    <Modal open={open} onClose={onClose} title={template ? 'Edit template' : 'New job template'} className="modal-wide">
      <div className="stack">
        <div className="grid-2">
          <div className="field">
            <Label htmlFor="template-name">Name *</Label>
            <Input id="template-name" autoFocus placeholder="e.g. Screen replacement" value={name} onChange={(e) => setName(e.target.value)} />
          </div>
          <div className="field">
            <Label htmlFor="template-note">Note</Label>
            <Input id="template-note" placeholder="optional" value={note} onChange={(e) => setNote(e.target.value)} />
          </div>
        </div>
        <div className="suggest-wrap">
          <SearchInput label="Search products to add" placeholder="Search products to add…" value={search} onChange={setSearch} />
          {search && results.length > 0 ? (
            <div className="suggest-list" role="listbox">
              {results.map((p) => (
                <button
                  key={p.id}
                  type="button"
                  role="option"
                  aria-selected={false}
                  className="suggest-row"
                  onClick={() => {
                    setLines([...lines, draftLine({ product_id: p.id, description: p.name, kind: p.kind, qty: 1, unit_price: p.price, taxable: p.taxable })]);
                    setSearch('');
                  }}
                >
                  <span>{p.name}</span>
                  <span className="muted">{formatMoney(p.price, settings.currency_symbol)}</span>
                </button>
              ))}
            </div>
          ) : null}
        </div>
        <div className="add-line-row">
          <Input className="grow" aria-label="Custom line" placeholder="Or add a custom line (e.g. Labour)…" value={custom} onChange={(e) => setCustom(e.target.value)} />
          <Input
            className="price-input"
            type="number"
            step="0.01"
            aria-label="Price"
            placeholder="Price"
            value={price === 0 ? '' : price}
            onChange={(e) => setPrice(Number(e.target.value) || 0)}
          />
          <Button
            variant="secondary"
            aria-label="Add line item"
            disabled={!custom.trim()}
            onClick={() => {
              setLines([...lines, draftLine({ product_id: null, description: custom.trim(), kind: 'service', qty: 1, unit_price: price, taxable: true })]);
              setCustom('');
              setPrice(0);
            }}
          >
            <Plus size={18} aria-hidden />
          </Button>
        </div>
        {lines.length === 0 ? (
          <p className="muted">No line items yet.</p>
        ) : (
          <div className="stack">
            {lines.map((l) => (
              <div key={l.key} className="editor-line">
                <Input className="grow" aria-label="Description" value={l.description} onChange={(e) => update(l.key, { description: e.target.value })} />
                <Button variant="secondary" size="sm" aria-label="Decrease quantity" onClick={() => update(l.key, { qty: Math.max(1, l.qty - 1) })}>
                  <Minus size={14} aria-hidden />
                </Button>
                <span className="qty-text">{l.qty}</span>
                <Button variant="secondary" size="sm" aria-label="Increase quantity" onClick={() => update(l.key, { qty: l.qty + 1 })}>
                  <Plus size={14} aria-hidden />
                </Button>
                <Input
                  className="price-input"
                  type="number"
                  step="0.01"
                  aria-label="Unit price"
                  value={l.unit_price}
                  onChange={(e) => update(l.key, { unit_price: Number(e.target.value) || 0 })}
                />
                <Button variant="ghost" size="sm" aria-label="Remove" onClick={() => setLines(lines.filter((x) => x.key !== l.key))}>
                  <X size={16} aria-hidden />
                </Button>
              </div>
            ))}
          </div>
        )}
      </div>
      <div className="dialog-actions">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!name.trim() || saving} onClick={() => void save()}>
          {saving ? 'Saving…' : template ? 'Save' : 'Create template'}
        </Button>
      </div>
    </Modal>
  );
}
