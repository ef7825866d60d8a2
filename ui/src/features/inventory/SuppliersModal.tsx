import { useEffect, useId, useState } from 'react';
import Pencil from 'lucide-react/icons/pencil';
import Plus from 'lucide-react/icons/plus';
import Trash2 from 'lucide-react/icons/trash-2';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Input, Label, Textarea } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { api } from '../../lib/api';
import { confirm } from '../../lib/confirm';
import { canDoAction } from '../../lib/permissions';
import { toast } from '../../lib/toast';
import { supplierContact, type Supplier } from './inventory';

interface Draft {
  id: number | null;
  name: string;
  phone: string;
  email: string;
  notes: string;
}

const draftOf = (s?: Supplier): Draft => ({
  id: s?.id ?? null,
  name: s?.name ?? '',
  phone: s?.phone ?? '',
  email: s?.email ?? '',
  notes: s?.notes ?? '',
});

export function SuppliersModal({ open, onClose }: { open: boolean; onClose: () => void }) {
  const id = useId();
  const { currentUser } = useApp();
  const [list, setList] = useState<Supplier[]>([]);
  const [draft, setDraft] = useState<Draft | null>(null);
  const [saving, setSaving] = useState(false);
  const mayDelete = canDoAction(currentUser, 'delete');

  const load = () =>
    api.listSuppliers<Supplier[]>().then(setList, (e) => toast.error(String(e)));

  useEffect(() => {
    if (!open) return;
    setDraft(null);
    void load();
  }, [open]);

  const set = (key: 'name' | 'phone' | 'email' | 'notes') => (e: { target: { value: string } }) =>
    setDraft((d) => d && { ...d, [key]: e.target.value });

  async function save() {
    if (!draft || draft.name.trim() === '' || saving) return;
    setSaving(true);
    const input = { name: draft.name.trim(), phone: draft.phone, email: draft.email, notes: draft.notes };
    try {
      if (draft.id !== null) await api.updateSupplier(draft.id, input);
      else await api.createSupplier<number>(input);
      setDraft(null);
      await load();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setSaving(false);
    }
  }

  async function remove(s: Supplier) {
    const yes = await confirm({
      title: `Remove “${s.name}”?`,
      message: 'The supplier is removed from pickers. Products already linked to it keep their record.',
      confirmText: 'Remove',
      danger: true,
    });
    if (!yes) return;
    try {
      await api.deleteSupplier(s.id);
      await load();
    } catch (e) {
      toast.error(String(e));
    }
  }

  return (
    <Modal open={open} onClose={onClose} title="Suppliers" className="modal-medium">
      <div className="stack">
        {list.length === 0 && !draft ? <p className="muted">No suppliers yet.</p> : null}
        {list.length > 0 ? (
          <ul className="supplier-list">
            {list.map((s) => (
              <li key={s.id} className="supplier-row">
                <div className="grow">
                  <div className="strong-medium break">{s.name}</div>
                  {supplierContact(s) ? <div className="muted small break">{supplierContact(s)}</div> : null}
                </div>
                <Button variant="ghost" size="sm" aria-label="Edit supplier" onClick={() => setDraft(draftOf(s))}>
                  <Pencil size={16} aria-hidden />
                </Button>
                {mayDelete ? (
                  <Button
                    variant="ghost"
                    size="sm"
                    className="danger"
                    aria-label="Remove supplier"
                    onClick={() => void remove(s)}
                  >
                    <Trash2 size={16} aria-hidden />
                  </Button>
                ) : null}
              </li>
            ))}
          </ul>
        ) : null}
        {draft ? (
          <form
            className="stack supplier-editor"
            noValidate
            onSubmit={(e) => {
              e.preventDefault();
              void save();
            }}
          >
            <div className="field">
              <Label htmlFor={`${id}-name`}>Name *</Label>
              <Input id={`${id}-name`} autoFocus value={draft.name} onChange={set('name')} />
            </div>
            <div className="grid-2">
              <div className="field">
                <Label htmlFor={`${id}-phone`}>Phone</Label>
                <Input id={`${id}-phone`} value={draft.phone} onChange={set('phone')} />
              </div>
              <div className="field">
                <Label htmlFor={`${id}-email`}>Email</Label>
                <Input id={`${id}-email`} type="email" value={draft.email} onChange={set('email')} />
              </div>
            </div>
            <div className="field">
              <Label htmlFor={`${id}-notes`}>Notes</Label>
              <Textarea id={`${id}-notes`} value={draft.notes} onChange={set('notes')} />
            </div>
            <div className="dialog-actions">
              <Button variant="ghost" onClick={() => setDraft(null)}>
                Cancel
              </Button>
              <Button type="submit" disabled={draft.name.trim() === '' || saving}>
                {draft.id !== null ? 'Save changes' : 'Add supplier'}
              </Button>
            </div>
          </form>
        ) : (
          <Button variant="secondary" className="full-width" onClick={() => setDraft(draftOf())}>
            <Plus size={18} aria-hidden /> Add supplier
          </Button>
        )}
      </div>
    </Modal>
  );
}
