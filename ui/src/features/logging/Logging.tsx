import { useCallback, useEffect, useState } from 'react';
import CircleCheck from 'lucide-react/icons/circle-check';
import CircleX from 'lucide-react/icons/circle-x';
import Lock from 'lucide-react/icons/lock';
import RotateCcw from 'lucide-react/icons/rotate-ccw';
import { Button } from '../../components/Button';
import { Card } from '../../components/Card';
import { PageHeader } from '../../components/PageHeader';
import { api } from '../../lib/api';
import { formatDateTime } from '../../lib/dates';
import type { LoginEvent } from '../../lib/records';

const OUTCOMES: Record<string, { label: string; icon: typeof Lock; className: string }> = {
  success: { label: 'Signed in', icon: CircleCheck, className: 'success-text' },
  failed: { label: 'Wrong password', icon: CircleX, className: 'danger' },
  locked_out: { label: 'Locked out', icon: Lock, className: 'danger' },
};

const capitalise = (w: string) => (w ? w[0].toUpperCase() + w.slice(1) : w);

export function Logging() {
  const [rows, setRows] = useState<LoginEvent[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const load = useCallback(() => {
    setRows(null);
    setError(null);
    api.listLoginEvents<LoginEvent[]>(500).then(setRows, (e) => setError(String(e)));
  }, []);
  useEffect(load, [load]);

  return (
    <div className="page">
      <PageHeader
        title="Logging"
        subtitle="Every sign-in attempt on this computer. Only you, the Owner, can see this."
        action={
          <Button variant="secondary" size="sm" onClick={load}>
            <RotateCcw size={16} aria-hidden /> Refresh
          </Button>
        }
      />
      <Card className="table-card">
        {error ? (
          <p className="danger card-content">{error}</p>
        ) : rows === null ? (
          <p className="muted card-content">Loading…</p>
        ) : rows.length === 0 ? (
          <p className="muted card-content">No sign-in activity yet.</p>
        ) : (
          <table className="data-table">
            <thead>
              <tr>
                <th>User</th>
                <th>Role</th>
                <th>Result</th>
                <th>When</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((r) => {
                const outcome = OUTCOMES[r.outcome];
                const Icon = outcome?.icon;
                return (
                  <tr key={r.id}>
                    <td className="strong">{r.employee_name}</td>
                    <td className="muted">{r.role ? capitalise(r.role) : '—'}</td>
                    <td>
                      <span className={`inline-icon ${outcome?.className ?? ''}`}>
                        {Icon ? <Icon size={16} aria-hidden /> : null} {outcome?.label ?? r.outcome}
                      </span>
                    </td>
                    <td className="nowrap">{formatDateTime(r.at)}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </Card>
    </div>
  );
}
