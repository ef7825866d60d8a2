import { useEffect, useState } from 'react';
import { useNavigate, useParams } from 'react-router-dom';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import Printer from 'lucide-react/icons/printer';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { ShopContact } from '../../components/ShopContact';
import { api } from '../../lib/api';
import { formatDate } from '../../lib/dates';
import { formatMoney } from '../../lib/format';
import printPage from '../../lib/print';
import { usePrintZoom } from '../print/usePrintZoom';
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
    <div className="print-page">
      <div className="sheet">
        <div className="print-toolbar no-print">
          <Button variant="ghost" onClick={() => navigate(-1)}>
            <ArrowLeft size={16} aria-hidden /> Back
          </Button>
          <Button onClick={() => void printPage()}>
            <Printer size={16} aria-hidden /> Print
          </Button>
        </div>
        <header className="sheet-header">
          <div>
            {settings.logo ? <img className="sheet-logo" src={settings.logo} alt="" /> : null}
            <h1 className="sheet-shop">{settings.shop_name}</h1>
            <ShopContact settings={settings} />
            <div className="sheet-kind po-kind">PURCHASE ORDER</div>
          </div>
          <div className="sheet-number-block">
            <div className="sheet-number">#{o.number}</div>
            <div className="sheet-kind">{formatDate(o.created_at)}</div>
            {o.expected_at ? <div className="sheet-kind">Expected {formatDate(o.expected_at)}</div> : null}
          </div>
        </header>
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
      </div>
    </div>
  );
}
