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
import { methodLabel, type DocumentDetail } from '../../lib/salesRecords';
import { usePrintZoom } from '../print/usePrintZoom';

export function DocumentPrint() {
  usePrintZoom();
  const id = Number(useParams().id);
  const navigate = useNavigate();
  const { settings } = useApp();
  const [doc, setDoc] = useState<DocumentDetail | null>(null);
  const money = (v: number) => formatMoney(v, settings.currency_symbol);

  useEffect(() => {
    api.getDocument<DocumentDetail | null>(id).then(setDoc, () => undefined);
  }, [id]);

  if (!doc) return <div className="center muted">Loading…</div>;
  const d = doc;
  const quote = d.kind === 'quote';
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
            {settings.logo ? <img className="sheet-logo" src={settings.logo} alt="Shop logo" /> : null}
            <h1 className="sheet-shop">{settings.shop_name}</h1>
            <ShopContact settings={settings} />
            <div className="sheet-kind strong">{quote ? 'QUOTE' : 'INVOICE'}</div>
          </div>
          <div className="sheet-number-block">
            <div className="sheet-number">#{d.number}</div>
            <div className="sheet-kind">{formatDate(d.created_at)}</div>
            {quote && d.valid_until ? <div className="sheet-kind">Valid until {formatDate(d.valid_until)}</div> : null}
            {!quote && d.due_at ? <div className="sheet-kind">Due {formatDate(d.due_at)}</div> : null}
          </div>
        </header>
        {d.customer_name ? (
          <section className="sheet-bill">
            <h2 className="sheet-heading">Bill to</h2>
            <div className="strong">{d.customer_name}</div>
            {d.customer_phone ? <div>{d.customer_phone}</div> : null}
            {d.customer_email ? <div>{d.customer_email}</div> : null}
          </section>
        ) : null}
        <table className="sheet-table">
          <thead>
            <tr>
              <th>Description</th>
              <th className="centre">Qty</th>
              <th className="num">Price</th>
              <th className="num">Total</th>
            </tr>
          </thead>
          <tbody>
            {d.items.map((item, i) => (
              <tr key={i}>
                <td>{item.description}</td>
                <td className="centre">{item.qty}</td>
                <td className="num">{money(item.unit_price)}</td>
                <td className="num">{money(item.line_total)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <div className="sheet-totals right">
          <div className="sheet-total-row">
            <span>Subtotal</span>
            <span>{money(d.subtotal)}</span>
          </div>
          {d.discount > 0 ? (
            <div className="sheet-total-row">
              <span>Discount</span>
              <span>-{money(d.discount)}</span>
            </div>
          ) : null}
          <div className="sheet-total-row">
            <span>{settings.tax_label}</span>
            <span>{money(d.tax)}</span>
          </div>
          <div className="sheet-total-row sheet-grand">
            <span>Total</span>
            <span>{money(d.total)}</span>
          </div>
          {!quote && d.amount_paid > 0 ? (
            <>
              <div className="sheet-total-row">
                <span>Paid</span>
                <span>{money(d.amount_paid)}</span>
              </div>
              <div className="sheet-total-row strong">
                <span>Balance due</span>
                <span>{money(d.balance)}</span>
              </div>
            </>
          ) : null}
        </div>
        {d.payments.length > 0 ? (
          <div className="sheet-payments">
            {d.payments.map((p, i) => (
              <div key={i} className="sheet-total-row">
                <span>
                  {methodLabel(p.method)} · {formatDate(p.created_at)}
                </span>
                <span>{money(p.amount)}</span>
              </div>
            ))}
          </div>
        ) : null}
        {d.note ? <p className="doc-note">{d.note}</p> : null}
        <footer className="doc-foot">{quote ? 'This quote is an estimate and may be subject to change.' : 'Thank you for your business!'}</footer>
      </div>
    </div>
  );
}
