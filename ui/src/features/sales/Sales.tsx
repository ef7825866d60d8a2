import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import ReceiptIcon from 'lucide-react/icons/receipt';
import { useApp } from '../../app/provider';
import { Badge, type Tone } from '../../components/Badge';
import { Card } from '../../components/Card';
import { PageHeader } from '../../components/PageHeader';
import { api } from '../../lib/api';
import { formatDateTime } from '../../lib/dates';
import { formatMoney } from '../../lib/format';
import type { SaleListItem } from '../../lib/salesRecords';

const SALE_STATUS: Record<string, [string, Tone]> = {
  completed: ['Completed', 'success'],
  refunded: ['Refunded', 'warning'],
  void: ['Voided', 'danger'],
};

function SaleStatusBadge({ status }: { status: string }) {
  const [label, tone] = SALE_STATUS[status] ?? [status, 'neutral'];
  return <Badge tone={tone}>{label}</Badge>;
}

export function Sales() {
  const navigate = useNavigate();
  const { settings } = useApp();
  const [sales, setSales] = useState<SaleListItem[] | null>(null);
  useEffect(() => {
    let live = true;
    api.listSales<SaleListItem[]>(200).then(
      (list) => live && setSales(list),
      () => live && setSales([]),
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <div className="page">
      <PageHeader title="Sales" subtitle="Every completed sale" />
      {sales === null ? (
        <p className="muted">Loading…</p>
      ) : sales.length === 0 ? (
        <Card className="empty-card">
          <span className="no-access-icon">
            <ReceiptIcon size={28} aria-hidden />
          </span>
          <h2 className="empty-title">No sales yet</h2>
          <p className="muted">Completed sales from the Point of Sale appear here.</p>
        </Card>
      ) : (
        <Card className="table-card">
          <table className="data-table">
            <thead>
              <tr>
                <th>Sale</th>
                <th>Customer</th>
                <th>Items</th>
                <th>Status</th>
                <th className="num">Total</th>
                <th>Date</th>
              </tr>
            </thead>
            <tbody>
              {sales.map((s) => (
                <tr key={s.id} className="clickable-row" onClick={() => navigate(`/sales/${s.id}/receipt`)}>
                  <td className="strong nowrap">Sale #{s.number}</td>
                  <td>{s.customer_name ?? 'Walk-in'}</td>
                  <td>{s.item_count}</td>
                  <td>
                    <SaleStatusBadge status={s.status} />
                  </td>
                  <td className={s.status === 'void' ? 'num muted struck' : 'num'}>
                    {formatMoney(s.total, settings.currency_symbol)}
                  </td>
                  <td className="nowrap">{formatDateTime(s.created_at)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </Card>
      )}
    </div>
  );
}
