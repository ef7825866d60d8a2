import { useEffect, useId, useState } from 'react';
import { api } from '../../lib/api';
import type { Customer, CustomerInput } from '../../lib/records';
import { toast } from '../../lib/toast';
import { Button } from '../Button';
import { Input, Label, Textarea } from '../fields';
import { Modal } from '../Modal';

/** The form's values from a customer: every missing value as the empty text, never null. */
export const customerInput = (c?: Customer | null): CustomerInput => ({
  name: c?.name ?? '',
  phone: c?.phone ?? '',
  email: c?.email ?? '',
  address: c?.address ?? '',
  notes: c?.notes ?? '',
});

export function CustomerFormModal({
  open,
  onClose,
  customer,
  onSaved,
}: {
  open: boolean;
  onClose: () => void;
  customer?: Customer | null;
  onSaved: (id: number) => void;
}) {
  const id = useId();
  const [form, setForm] = useState<CustomerInput>(() => customerInput(customer));
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (open) setForm(customerInput(customer));
  }, [open, customer]);

  const set = (key: keyof CustomerInput) => (e: { target: { value: string } }) =>
    setForm((f) => ({ ...f, [key]: e.target.value }));
  const blank = form.name.trim() === '';

  async function save() {
    if (blank) return;
    setSaving(true);
    try {
      if (customer) {
        await api.updateCustomer(customer.id, form);
        onSaved(customer.id);
      } else {
        onSaved(await api.createCustomer<number>(form));
      }
    } catch (e) {
      toast.error(String(e));
    } finally {
      setSaving(false);
    }
  }

  return (
    <Modal open={open} onClose={onClose} title={customer ? 'Edit customer' : 'New customer'}>
      <form
        className="stack"
        // The address is stored as typed; the web view's own check would block the save silently.
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <div className="field">
          <Label htmlFor={`${id}-name`}>Name *</Label>
          <Input id={`${id}-name`} autoFocus value={form.name} onChange={set('name')} />
        </div>
        <div className="grid-2">
          <div className="field">
            <Label htmlFor={`${id}-phone`}>Phone</Label>
            <Input id={`${id}-phone`} value={form.phone} onChange={set('phone')} />
          </div>
          <div className="field">
            <Label htmlFor={`${id}-email`}>Email</Label>
            <Input id={`${id}-email`} type="email" value={form.email} onChange={set('email')} />
          </div>
        </div>
        <div className="field">
          <Label htmlFor={`${id}-address`}>Address</Label>
          <Input id={`${id}-address`} value={form.address} onChange={set('address')} />
        </div>
        <div className="field">
          <Label htmlFor={`${id}-notes`}>Notes</Label>
          <Textarea id={`${id}-notes`} value={form.notes} onChange={set('notes')} />
        </div>
        <div className="dialog-actions">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={blank || saving}>
            {saving ? 'Saving…' : customer ? 'Save changes' : 'Create customer'}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
