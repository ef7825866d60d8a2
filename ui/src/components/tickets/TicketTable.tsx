import type { ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { formatWhen } from '../../lib/dates';
import type { TicketListItem } from '../../lib/records';
import { cx } from '../../lib/cx';

const TONES = new Set(['neutral', 'primary', 'success', 'warning', 'danger']);

export function TicketStatusBadge({ label, color }: { label: string; color: string }) {
  return <span className={cx('badge', TONES.has(color) && `tone-${color}`)}>{label}</span>;
}

const PRIORITY_CLASS: Record<string, string> = { low: 'muted', high: 'warning-text', urgent: 'danger' };

export function PriorityTag({ priority }: { priority: string }) {
  if (priority === 'normal') return null;
  return <span className={cx('priority-tag', PRIORITY_CLASS[priority])}>{priority}</span>;
}

export function TicketTable({
  tickets,
  showCustomer = true,
  empty,
}: {
  tickets: readonly TicketListItem[];
  showCustomer?: boolean;
  empty?: ReactNode;
}) {
  const navigate = useNavigate();
  if (tickets.length === 0) return <>{empty}</>;
  return (
    <div className="ticket-table">
      {tickets.map((t) => (
        <button key={t.id} type="button" className="ticket-row" onClick={() => navigate(`/tickets/${t.id}`)}>
          <span className="ticket-number muted">#{t.number}</span>
          <span className="ticket-main">
            <span className="truncate">
              {t.asset_name ?? '—'}
              {showCustomer ? <span className="muted"> · {t.customer_name}</span> : null}
            </span>
            <span className="muted small truncate">
              {formatWhen(t.created_at)}
              {t.assigned_name ? ` · ${t.assigned_name}` : ''}
            </span>
          </span>
          <PriorityTag priority={t.priority} />
          <TicketStatusBadge label={t.status_label} color={t.status_color} />
        </button>
      ))}
    </div>
  );
}
