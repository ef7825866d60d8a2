import { useEffect, useId, useState } from 'react';
import { Button } from '../../components/Button';
import { Input, Label, Select, Textarea } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { PRIORITIES } from '../../components/tickets/NewRepairModal';
import { api } from '../../lib/api';
import type { TicketDetail } from '../../lib/records';
import { toast } from '../../lib/toast';
import type { Employee } from '../../lib/types';

interface EditForm {
  fault: string;
  diagnosis: string;
  priority: string;
  technicianId: number | null;
  promised: string;
}

export const ticketEdit = (f: EditForm) => ({
  reported_fault: f.fault.trim() || null,
  diagnosis: f.diagnosis.trim() || null,
  priority: f.priority,
  assigned_employee_id: f.technicianId,
  promised_at: f.promised || null,
});

const formFor = (t: TicketDetail): EditForm => ({
  fault: t.reported_fault ?? '',
  diagnosis: t.diagnosis ?? '',
  priority: t.priority,
  technicianId: t.assigned_employee_id,
  promised: t.promised_at ?? '',
});

export function EditRepairModal({
  open,
  onClose,
  ticket,
  onSaved,
}: {
  open: boolean;
  onClose: () => void;
  ticket: TicketDetail;
  onSaved: () => void;
}) {
  const id = useId();
  const [form, setForm] = useState<EditForm>(() => formFor(ticket));
  const [staff, setStaff] = useState<Employee[]>([]);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (!open) return;
    setForm(formFor(ticket));
    api.listEmployees().then((l) => setStaff(l.filter((e) => e.active)), () => undefined);
  }, [open, ticket]);
  const set = (patch: Partial<EditForm>) => setForm((f) => ({ ...f, ...patch }));

  async function save() {
    setSaving(true);
    try {
      await api.updateTicket(ticket.id, ticketEdit(form));
      toast.success('Repair updated');
      onSaved();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setSaving(false);
    }
  }

  return (
    <Modal open={open} onClose={onClose} title={`Edit repair #${ticket.number}`} className="modal-wide">
      <div className="stack">
        <div className="field">
          <Label htmlFor={`${id}-fault`}>Reported fault</Label>
          <Textarea id={`${id}-fault`} value={form.fault} onChange={(e) => set({ fault: e.target.value })} />
        </div>
        <div className="field">
          <Label htmlFor={`${id}-diag`}>Diagnosis</Label>
          <Textarea
            id={`${id}-diag`}
            placeholder="What you found / work needed…"
            value={form.diagnosis}
            onChange={(e) => set({ diagnosis: e.target.value })}
          />
        </div>
        <div className="grid-3">
          <div className="field">
            <Label htmlFor={`${id}-priority`}>Priority</Label>
            <Select id={`${id}-priority`} value={form.priority} onChange={(e) => set({ priority: e.target.value })}>
              {PRIORITIES.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </Select>
          </div>
          <div className="field">
            <Label htmlFor={`${id}-tech`}>Assigned to</Label>
            <Select
              id={`${id}-tech`}
              value={form.technicianId ?? ''}
              onChange={(e) => set({ technicianId: e.target.value ? Number(e.target.value) : null })}
            >
              <option value="">— Unassigned —</option>
              {staff.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.name}
                </option>
              ))}
            </Select>
          </div>
          <div className="field">
            <Label htmlFor={`${id}-promised`}>Promised date</Label>
            <Input id={`${id}-promised`} type="date" value={form.promised} onChange={(e) => set({ promised: e.target.value })} />
          </div>
        </div>
      </div>
      <div className="dialog-actions">
        <Button variant="ghost" disabled={saving} onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={saving} onClick={() => void save()}>
          {saving ? 'Saving…' : 'Save changes'}
        </Button>
      </div>
    </Modal>
  );
}
