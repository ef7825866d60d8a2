import { useEffect, useId, useState } from 'react';
import { api } from '../../lib/api';
import type { Reminder } from '../../lib/records';
import { toast } from '../../lib/toast';
import { Button } from '../Button';
import { ChoiceOptions } from '../ChoiceOptions';
import { Input, Label, Select, Textarea } from '../fields';
import { Modal } from '../Modal';
import { defaultDueDate, REPEAT_CHOICES, reminderInput, type ReminderForm } from './reminderText';

const formFor = (r: Reminder | null | undefined): ReminderForm =>
  r
    ? { title: r.title, due: r.due_at, note: r.note ?? '', repeat: r.recurrence_months ? String(r.recurrence_months) : '' }
    : { title: '', due: defaultDueDate(), note: '', repeat: '' };

export function ReminderModal({
  open,
  onClose,
  customerId,
  reminder,
  onSaved,
}: {
  open: boolean;
  onClose: () => void;
  customerId?: number | null;
  reminder?: Reminder | null;
  onSaved: () => void;
}) {
  const id = useId();
  const [form, setForm] = useState<ReminderForm>(() => formFor(reminder));
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (open) setForm(formFor(reminder));
  }, [open, reminder]);
  const set = (patch: Partial<ReminderForm>) => setForm((f) => ({ ...f, ...patch }));
  const ready = form.title.trim() !== '' && form.due !== '' && !busy;

  async function save() {
    if (!ready) return;
    setBusy(true);
    try {
      const input = reminderInput(reminder?.customer_id ?? customerId ?? null, form);
      if (reminder) await api.updateReminder(reminder.id, input);
      else await api.createReminder(input);
      onSaved();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setBusy(false);
    }
  }

  return (
    <Modal open={open} onClose={onClose} title={reminder ? 'Edit reminder' : 'New service reminder'}>
      <div className="stack">
        <div className="field">
          <Label htmlFor={`${id}-title`}>What for? *</Label>
          <Input
            id={`${id}-title`}
            autoFocus
            placeholder="e.g. Annual service, battery check…"
            value={form.title}
            onChange={(e) => set({ title: e.target.value })}
          />
        </div>
        <div className="grid-2">
          <div className="field">
            <Label htmlFor={`${id}-due`}>Due date *</Label>
            <Input id={`${id}-due`} type="date" value={form.due} onChange={(e) => set({ due: e.target.value })} />
          </div>
          <div className="field">
            <Label htmlFor={`${id}-repeat`}>Repeat</Label>
            <Select id={`${id}-repeat`} value={form.repeat} onChange={(e) => set({ repeat: e.target.value })}>
              <ChoiceOptions choices={REPEAT_CHOICES} />
            </Select>
          </div>
        </div>
        <div className="field">
          <Label htmlFor={`${id}-note`}>Note</Label>
          <Textarea id={`${id}-note`} value={form.note} onChange={(e) => set({ note: e.target.value })} />
        </div>
      </div>
      <div className="dialog-actions">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!ready} onClick={() => void save()}>
          {busy ? 'Saving…' : reminder ? 'Save changes' : 'Add reminder'}
        </Button>
      </div>
    </Modal>
  );
}
