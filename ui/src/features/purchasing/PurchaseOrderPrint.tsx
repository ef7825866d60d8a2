import { useEffect, useState } from 'react';
import { useNavigate, useParams } from 'react-router-dom';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { api } from '../../lib/api';
import { formatDate } from '../../lib/dates';
import { formatMoney } from '../../lib/format';
import { usePrintZoom } from '../print/usePrintZoom';
import { PrintSheet } from '../print/PrintSheet';
import type { PODetail } from './purchaseOrders';
import '../inventory/inventory.css';

export function PurchaseOrderPrint() {
  usePrintZoom();
  const id = Number(useParams().id);
  const navigate = useNavigate();
  const { settings } = useApp();
  const money = (n: number) => formatMoney(n, settings.currency_symbol);
  // undefined while the order is being read; null when there is no such order.
  const [order, setOrder] = useState<PODetail | null | undefined>(undefined);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    api.getPurchaseOrder<PODetail | null>(id).then(setOrder, (e) => setError(String(e)));
  }, [id]);

  if (error !== null) return <div className="center danger">{error}</div>;
  if (order === undefined) return <div className="center muted">Loading…</div>;
  if (order === null)
    return (
      <div className="center">
        <p className="muted">This purchase order doesn’t exist or has been deleted.</p>
        <Button variant="secondary" onClick={() => navigate('/purchase-orders')}>
          <ArrowLeft size={16} aria-hidden /> All purchase orders
        </Button>
      </div>
    );

  const o = order;
  return (
    <PrintSheet
      kind="PURCHASE ORDER"
      kindClassName="sheet-kind po-kind"
      logoAlt=""
      number={o.number}
      dates={
        <>
          <div className="sheet-kind">{formatDate(o.created_at)}</div>
          {o.expected_at ? <div className="sheet-kind">Expected {formatDate(o.expected_at)}</div> : null}
        </>
      }
    >
        {o.supplier_name ? (
          <section>
            <h2 className="sheet-heading">Supplier</h2>
            <div className="strong">{o.supplier_name}</div>
            {o.supplier_phone ? <div>{o.supplier_phone}</div> : null}
            {o.supplier_email ? <div>{o.supplier_email}</div> : null}
          </section>
        ) : null}
        <table className="sheet-table">
          <thead>
            <tr>
              <th>Item</th>
              <th className="center-cell">Qty</th>
              <th className="num">Unit cost</th>
              <th className="num">Total</th>
            </tr>
          </thead>
          <tbody>
            {o.items.map((it) => (
              <tr key={it.id}>
                <td>{it.description}</td>
                <td className="center-cell">{it.qty}</td>
                <td className="num">{money(it.unit_cost)}</td>
                <td className="num">{money(it.line_total)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <div className="sheet-total">
          <span>Total</span>
          <span>{money(o.total)}</span>
        </div>
        {o.note ? <p className="sheet-note pre-line">{o.note}</p> : null}
    </PrintSheet>
  );
}
