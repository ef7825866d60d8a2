import { useState } from 'react';
import Bell from 'lucide-react/icons/bell';
import Check from 'lucide-react/icons/check';
import Pencil from 'lucide-react/icons/pencil';
import Repeat from 'lucide-react/icons/repeat';
import Trash2 from 'lucide-react/icons/trash-2';
import { useApp } from '../../app/provider';
import { api } from '../../lib/api';
import { formatDate } from '../../lib/dates';
import { canDoAction } from '../../lib/permissions';
import type { Reminder } from '../../lib/records';
import { toast } from '../../lib/toast';
import { cx } from '../../lib/cx';
import { Badge } from '../Badge';
import { Button } from '../Button';
import { ReminderModal } from './ReminderModal';
import { repeatLabel } from './reminderText';

export function ReminderList({
  reminders,
  onChanged,
  showCustomer = true,
  empty = 'No reminders.',
}: {
  reminders: readonly Reminder[];
  onChanged: () => void;
  showCustomer?: boolean;
  empty?: string;
}) {
  const { currentUser } = useApp();
  const [editing, setEditing] = useState<Reminder | null>(null);
  const mayDelete = canDoAction(currentUser, 'delete');

  const run = (call: () => Promise<unknown>) =>
    call().then(onChanged, (e) => toast.error(String(e)));

  if (reminders.length === 0) return <p className="muted">{empty}</p>;
  return (
    <>
      <ul className="reminder-list">
        {reminders.map((r) => {
          const open = r.status === 'open';
          const late = open && r.overdue;
          return (
            <li key={r.id} className={cx('reminder-row', !open && 'is-faded')}>
              <Bell size={18} className={late ? 'danger' : 'muted'} aria-hidden />
              <div className="reminder-text">
                <div className="reminder-title">
                  {r.title}
                  {showCustomer && r.customer_name ? <span className="muted normal"> · {r.customer_name}</span> : null}
                </div>
                <div className="muted small reminder-meta">
                  <span>Due {formatDate(r.due_at)}</span>
                  {r.recurrence_months && r.recurrence_months > 0 ? (
                    <span className="inline-icon">
                      <Repeat size={12} aria-hidden /> {repeatLabel(r.recurrence_months)}
                    </span>
                  ) : null}
                  {late ? <Badge tone="danger">Overdue</Badge> : null}
                  {r.status === 'done' ? <Badge tone="success">Done</Badge> : null}
                </div>
              </div>
              <div className="row-actions">
                {open ? (
                  <>
                    <Button variant="ghost" size="sm" aria-label="Edit reminder" onClick={() => setEditing(r)}>
                      <Pencil size={16} aria-hidden />
                    </Button>
                    <Button variant="ghost" size="sm" aria-label="Mark done" onClick={() => void run(() => api.setReminderStatus(r.id, 'done'))}>
                      <Check size={16} aria-hidden />
                    </Button>
                  </>
                ) : null}
                {mayDelete ? (
                  <Button variant="ghost" size="sm" aria-label="Delete" onClick={() => void run(() => api.deleteReminder(r.id))}>
                    <Trash2 size={16} aria-hidden />
                  </Button>
                ) : null}
              </div>
            </li>
          );
        })}
      </ul>
      <ReminderModal
        open={editing !== null}
        onClose={() => setEditing(null)}
        reminder={editing}
        onSaved={() => {
          setEditing(null);
          onChanged();
        }}
      />
    </>
  );
}
