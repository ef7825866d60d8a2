import { useEffect, useState } from 'react';
import X from 'lucide-react/icons/x';
import { Button } from '../../components/Button';
import { Input, Label } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { FreeLineRow, PriceInput, ProductSearchAdd, productLine, QtyStepper } from '../../components/payments/lineParts';
import { api } from '../../lib/api';
import { draftLine, lineInput, type DraftLine, type Template } from '../../lib/salesRecords';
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
  const [name, setName] = useState('');
  const [note, setNote] = useState('');
  const [lines, setLines] = useState<DraftLine[]>([]);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!open) return;
    setName(template?.name ?? '');
    setNote(template?.note ?? '');
    setLines((template?.items ?? []).map(draftLine));
  }, [open, template]);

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
        <ProductSearchAdd limit={20} onPick={(p) => setLines([...lines, draftLine(productLine(p))])} />
        <FreeLineRow
          placeholder="Or add a custom line (e.g. Labour)…"
          buttonLabel="Add line item"
          kind="service"
          suggest={false}
          onAdd={(line) => setLines([...lines, draftLine(line)])}
        />
        {lines.length === 0 ? (
          <p className="muted">No line items yet.</p>
        ) : (
          <div className="stack">
            {lines.map((l) => (
              <div key={l.key} className="editor-line">
                <Input className="grow" aria-label="Description" value={l.description} onChange={(e) => update(l.key, { description: e.target.value })} />
                <QtyStepper qty={l.qty} onChange={(qty) => update(l.key, { qty })} />
                <PriceInput label="Unit price" value={l.unit_price} onChange={(unit_price) => update(l.key, { unit_price })} />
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
