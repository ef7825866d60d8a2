import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import Package from 'lucide-react/icons/package';
import Plus from 'lucide-react/icons/plus';
import { useApp } from '../../app/provider';
import { Badge } from '../../components/Badge';
import { Button } from '../../components/Button';
import { Card } from '../../components/Card';
import { PageHeader } from '../../components/PageHeader';
import { api } from '../../lib/api';
import { FilterChips } from '../../components/FilterChips';
import { formatDate } from '../../lib/dates';
import { formatMoney } from '../../lib/format';
import { purchaseOrderStatus, STATUS_FILTERS, type POListItem } from './purchaseOrders';
import { EmptyCard } from '../inventory/StockPieces';
import '../inventory/inventory.css';

export function PurchaseOrders() {
  const navigate = useNavigate();
  const { settings } = useApp();
  const [filter, setFilter] = useState('all');
  const [rows, setRows] = useState<POListItem[]>([]);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    setLoading(true);
    api
      .listPurchaseOrders<POListItem[]>(filter)
      .then(
        (list) => live && setRows(list),
        () => undefined,
      )
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [filter]);

  const newOrder = () => navigate('/purchase-orders/new');
  return (
    <div className="page">
      <PageHeader
        title="Purchase orders"
        action={
          <Button onClick={newOrder}>
            <Plus size={18} aria-hidden /> New order
          </Button>
        }
      />
      <FilterChips label="Filter purchase orders" options={STATUS_FILTERS} value={filter} onChange={setFilter} />
      {loading ? (
        <p className="muted">Loading…</p>
      ) : rows.length === 0 ? (
        <EmptyCard icon={Package} title="No purchase orders here">
          <Button onClick={newOrder}>
            <Plus size={18} aria-hidden /> New order
          </Button>
        </EmptyCard>
      ) : (
        <Card className="table-card">
          <table className="data-table po-table">
            <thead>
              <tr>
                <th>Order</th>
                <th>Supplier</th>
                <th>Status</th>
                <th className="num">Total</th>
                <th>Expected</th>
                <th>Created</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((o) => {
                const status = purchaseOrderStatus(o.status);
                return (
                  <tr key={o.id} className="clickable-row" onClick={() => navigate(`/purchase-orders/${o.id}`)}>
                    <td className="strong-medium nowrap">PO #{o.number}</td>
                    <td>{o.supplier_name ?? '—'}</td>
                    <td>
                      <Badge tone={status.tone}>{status.label}</Badge>
                    </td>
                    <td className="num">{formatMoney(o.total, settings.currency_symbol)}</td>
                    <td className="nowrap">{o.expected_at ? formatDate(o.expected_at) : '—'}</td>
                    <td className="nowrap">{formatDate(o.created_at)}</td>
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
