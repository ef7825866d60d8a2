import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import FileText from 'lucide-react/icons/file-text';
import Plus from 'lucide-react/icons/plus';
import { useApp } from '../../app/provider';
import { Badge } from '../../components/Badge';
import { Button } from '../../components/Button';
import { Card } from '../../components/Card';
import { PageHeader } from '../../components/PageHeader';
import { api } from '../../lib/api';
import { cx } from '../../lib/cx';
import { formatDate } from '../../lib/dates';
import { formatMoney } from '../../lib/format';
import type { DocKind, DocumentListItem } from '../../lib/salesRecords';
import { documentStatus, filterLabel, kindRoute, kindWord, STATUS_FILTERS } from './documentStatus';

export function DocumentsList({ kind }: { kind: DocKind }) {
  const navigate = useNavigate();
  const { settings } = useApp();
  const money = (v: number) => formatMoney(v, settings.currency_symbol);
  const word = kindWord(kind);
  const [filter, setFilter] = useState('all');
  const [rows, setRows] = useState<DocumentListItem[]>([]);
  const [loading, setLoading] = useState(true);

  useEffect(() => setFilter('all'), [kind]);
  useEffect(() => {
    let live = true;
    setLoading(true);
    api
      .listDocuments<DocumentListItem[]>(kind, filter)
      .then(
        (list) => live && setRows(list),
        () => undefined,
      )
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [kind, filter]);

  const newButton = (
    <Button onClick={() => navigate(`${kindRoute(kind)}/new`)}>
      <Plus size={18} aria-hidden /> New {word.toLowerCase()}
    </Button>
  );
  return (
    <div className="page">
      <PageHeader title={`${word}s`} action={newButton} />
      <div className="chip-row" role="group" aria-label="Status">
        {STATUS_FILTERS[kind].map((key) => (
          <button key={key} type="button" className={cx('chip', filter === key && 'is-selected')} aria-pressed={filter === key} onClick={() => setFilter(key)}>
            {filterLabel(key)}
          </button>
        ))}
      </div>
      {loading ? (
        <p className="muted">Loading…</p>
      ) : rows.length === 0 ? (
        <Card className="empty-card">
          <span className="no-access-icon">
            <FileText size={28} aria-hidden />
          </span>
          <h2 className="empty-title">No {word.toLowerCase()}s here</h2>
          {newButton}
        </Card>
      ) : (
        <Card className="table-card">
          <table className="data-table">
            <thead>
              <tr>
                <th>{word}</th>
                <th>Customer</th>
                <th>Status</th>
                <th className="num">Total</th>
                {kind === 'invoice' ? <th className="num">Balance</th> : null}
                <th>Date</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((d) => {
                const status = documentStatus(d.status);
                return (
                  <tr key={d.id} className="clickable-row" onClick={() => navigate(`${kindRoute(kind)}/${d.id}`)}>
                    <td className="strong nowrap">
                      {word} #{d.number}
                    </td>
                    <td>{d.customer_name ?? '—'}</td>
                    <td>
                      <Badge tone={status.tone}>{status.label}</Badge>
                    </td>
                    <td className="num">{money(d.total)}</td>
                    {kind === 'invoice' ? (
                      <td className={d.balance > 0 ? 'num warning-text' : 'num muted'}>{d.balance > 0 ? money(d.balance) : '—'}</td>
                    ) : null}
                    <td className="nowrap">{formatDate(d.created_at)}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </Card>
      )}
    </div>
  );
}
