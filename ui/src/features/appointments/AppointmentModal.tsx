import { useEffect, useId, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import AlertTriangle from 'lucide-react/icons/triangle-alert';
import Trash2 from 'lucide-react/icons/trash-2';
import UserPlus from 'lucide-react/icons/user-plus';
import X from 'lucide-react/icons/x';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { ChoiceOptions } from '../../components/ChoiceOptions';
import { CustomerPickerModal } from '../../components/customers/CustomerPickerModal';
import { Input, Label, Select, Textarea } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { api } from '../../lib/api';
import { pad2 } from '../../lib/dates';
import { canDoAction } from '../../lib/permissions';
import type { Customer } from '../../lib/records';
import { toast } from '../../lib/toast';
import type { Employee } from '../../lib/types';
import {
  conflictText,
  DURATION_CHOICES,
  durationOf,
  parseSlot,
  slotText,
  STATUS_CHOICES,
  type Appointment,
  type AppointmentInput,
} from './slots';

/** What the dialog opens on: a stored booking, or a new one at a date and minute. */
export type AppointmentTarget = { appointment: Appointment } | { date: string; minute: number };

interface Form {
  title: string;
  date: string;
  start: string; // "HH:MM" as the time input gives it
  duration: number;
  customerId: number | null;
  customerName: string | null;
  employeeId: string; // "" is anyone
  notes: string;
  status: string;
}

const clock = (minutes: number) => `${pad2(Math.floor(minutes / 60))}:${pad2(minutes % 60)}`;

function formFor(target: AppointmentTarget): Form {
  if ('appointment' in target) {
    const a = target.appointment;
    const start = parseSlot(a.start_at);
    return {
      title: a.title,
      date: start.date,
      start: clock(start.minutes),
      duration: durationOf(a),
      customerId: a.customer_id,
      customerName: a.customer_name,
      employeeId: a.employee_id === null ? '' : String(a.employee_id),
      notes: a.notes ?? '',
      status: a.status,
    };
  }
  return {
    title: '',
    date: target.date,
    start: clock(target.minute),
    duration: 30,
    customerId: null,
    customerName: null,
    employeeId: '',
    notes: '',
    status: 'booked',
  };
}

const startMinutes = (start: string): number | null => {
  const m = /^(\d{1,2}):(\d{2})/.exec(start);
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
};

function slotOf(form: Form): { startAt: string; endAt: string } | null {
  const start = startMinutes(form.start);
  if (!form.date || start === null) return null;
  return { startAt: slotText(form.date, start), endAt: slotText(form.date, start + form.duration) };
}

export function AppointmentModal({
  target,
  onClose,
  onChanged,
}: {
  target: AppointmentTarget;
  onClose: () => void;
  /** After a save, status change or delete: the week is read again. */
  onChanged: () => void;
}) {
  const id = useId();
  const navigate = useNavigate();
  const { currentUser } = useApp();
  const existing = 'appointment' in target ? target.appointment : null;
  const [form, setForm] = useState<Form>(() => formFor(target));
  const [employees, setEmployees] = useState<Employee[]>([]);
  const [conflicts, setConflicts] = useState<Appointment[]>([]);
  const [picking, setPicking] = useState(false);
  const [busy, setBusy] = useState(false);
  const set = (patch: Partial<Form>) => setForm((f) => ({ ...f, ...patch }));

  useEffect(() => {
    let live = true;
    api.listEmployees().then(
      (list) => live && setEmployees(list),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  // The double-booking check follows the staff member, the slot and the status; a newer change
  // cancels the pending one, and an answer to an older slot is dropped.
  const slot = slotOf(form);
  const startAt = slot?.startAt ?? '';
  const endAt = slot?.endAt ?? '';
  useEffect(() => {
    const employeeId = form.employeeId === '' ? null : Number(form.employeeId);
    if (employeeId === null || !startAt || form.status === 'cancelled') {
      setConflicts([]);
      return;
    }
    let live = true;
    const timer = setTimeout(() => {
      api.appointmentConflicts<Appointment[]>(employeeId, startAt, endAt, existing?.id ?? null).then(
        (list) => live && setConflicts(list),
        () => live && setConflicts([]),
      );
    }, 250);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [form.employeeId, startAt, endAt, form.status, existing?.id]);

  const ready = form.title.trim() !== '' && slot !== null && !busy;

  function input(): AppointmentInput {
    return {
      customer_id: form.customerId,
      employee_id: form.employeeId === '' ? null : Number(form.employeeId),
      title: form.title.trim(),
      notes: form.notes.trim() === '' ? null : form.notes.trim(),
      start_at: slot!.startAt,
      end_at: slot!.endAt,
    };
  }

  /** Runs one action of the dialog: busy meanwhile, its failure shown as it comes, the dialog kept. */
  async function run(action: () => Promise<void>) {
    setBusy(true);
    try {
      await action();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setBusy(false);
    }
  }

  const save = () =>
    run(async () => {
      if (!existing) {
        await api.createAppointment(input());
      } else {
        await api.updateAppointment(existing.id, input());
        if (form.status !== existing.status) {
          try {
            await api.setAppointmentStatus(existing.id, form.status);
          } catch (e) {
            // The edit is stored; only the status is not. The week shows what was kept.
            onChanged();
            toast.error(`Your changes were saved, but the status wasn't changed: ${String(e)}`);
            return;
          }
        }
      }
      onChanged();
      onClose();
    });

  const remove = () =>
    run(async () => {
      await api.deleteAppointment(existing!.id);
      onChanged();
      onClose();
    });

  const startRepair = () =>
    run(async () => {
      const ticketId = await api.appointmentToTicket<number>(existing!.id, currentUser?.id ?? null);
      navigate(`/tickets/${ticketId}`);
    });

  async function picked(customerId: number) {
    setPicking(false);
    set({ customerId, customerName: null });
    try {
      const c = await api.getCustomer<Customer | null>(customerId);
      if (c) setForm((f) => (f.customerId === customerId ? { ...f, customerName: c.name } : f));
    } catch {
      // The name stays unset; the choice itself is kept.
    }
  }

  const warning = conflictText(conflicts);
  // A stored booking may last a time that is not one of the choices; it is offered as it is.
  const durations: number[] = DURATION_CHOICES.includes(form.duration as (typeof DURATION_CHOICES)[number])
    ? [...DURATION_CHOICES]
    : [...DURATION_CHOICES, form.duration].sort((a, b) => a - b);

  return (
    <>
      <Modal open={!picking} onClose={onClose} title={existing ? 'Appointment' : 'New booking'} className="modal-medium">
        <div className="stack">
          <div className="field">
            <Label htmlFor={`${id}-title`}>Title *</Label>
            <Input
              id={`${id}-title`}
              autoFocus
              placeholder="e.g. Screen repair, diagnostic…"
              value={form.title}
              onChange={(e) => set({ title: e.target.value })}
            />
          </div>
          <div className="appt-when">
            <div className="field">
              <Label htmlFor={`${id}-date`}>Date</Label>
              <Input id={`${id}-date`} type="date" value={form.date} onChange={(e) => set({ date: e.target.value })} />
            </div>
            <div className="field">
              <Label htmlFor={`${id}-start`}>Start</Label>
              <Input id={`${id}-start`} type="time" value={form.start} onChange={(e) => set({ start: e.target.value })} />
            </div>
            <div className="field">
              <Label htmlFor={`${id}-duration`}>Duration</Label>
              <Select
                id={`${id}-duration`}
                value={form.duration}
                onChange={(e) => set({ duration: Number(e.target.value) })}
              >
                <ChoiceOptions choices={durations.map((d) => [d, `${d} min`] as const)} />
              </Select>
            </div>
          </div>
          <div className="grid-2">
            <div className="field">
              <span className="label">Customer</span>
              {form.customerId !== null ? (
                <div className="appt-customer">
                  <span className="truncate strong">{form.customerName ?? ''}</span>
                  <Button variant="ghost" size="sm" aria-label="Remove" onClick={() => set({ customerId: null, customerName: null })}>
                    <X size={16} aria-hidden />
                  </Button>
                </div>
              ) : (
                <Button variant="secondary" onClick={() => setPicking(true)}>
                  <UserPlus size={18} aria-hidden /> Add
                </Button>
              )}
            </div>
            <div className="field">
              <Label htmlFor={`${id}-staff`}>Staff</Label>
              <Select id={`${id}-staff`} value={form.employeeId} onChange={(e) => set({ employeeId: e.target.value })}>
                <option value="">— anyone —</option>
                {employees.map((e) => (
                  <option key={e.id} value={String(e.id)}>
                    {e.name}
                  </option>
                ))}
              </Select>
            </div>
          </div>
          {warning ? (
            <div className="appt-warning" role="alert">
              <AlertTriangle size={18} aria-hidden />
              <span>
                <strong>Double-booking: </strong>
                {warning}
              </span>
            </div>
          ) : null}
          <div className="field">
            <Label htmlFor={`${id}-notes`}>Notes</Label>
            <Textarea id={`${id}-notes`} value={form.notes} onChange={(e) => set({ notes: e.target.value })} />
          </div>
          {existing ? (
            <div className="field">
              <Label htmlFor={`${id}-status`}>Status</Label>
              <Select id={`${id}-status`} value={form.status} onChange={(e) => set({ status: e.target.value })}>
                <ChoiceOptions choices={STATUS_CHOICES} />
              </Select>
            </div>
          ) : null}
        </div>
        <div className="dialog-actions appt-actions">
          {existing && canDoAction(currentUser, 'delete') ? (
            <Button variant="ghost" className="appt-delete" disabled={busy} onClick={() => void remove()}>
              <Trash2 size={18} aria-hidden /> Delete
            </Button>
          ) : null}
          {existing && existing.ticket_id === null && form.customerId !== null ? (
            <Button variant="secondary" disabled={busy} onClick={() => void startRepair()}>
              Start repair
            </Button>
          ) : null}
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!ready} onClick={() => void save()}>
            {busy ? 'Saving…' : existing ? 'Save' : 'Book'}
          </Button>
        </div>
      </Modal>
      <CustomerPickerModal open={picking} onClose={() => setPicking(false)} onPick={(c) => void picked(c)} />
    </>
  );
}
