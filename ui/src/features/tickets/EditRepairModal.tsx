import { useEffect, useId, useState } from 'react';
import { Button } from '../../components/Button';
import { Label, Textarea } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { RepairPlanFields } from '../../components/tickets/RepairPlanFields';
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
        <RepairPlanFields idPrefix={id} assignLabel="Assigned to" plan={form} staff={staff} onChange={set} />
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
