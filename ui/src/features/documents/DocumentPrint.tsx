import { useEffect, useState } from 'react';
import { useParams } from 'react-router-dom';
import { useApp } from '../../app/provider';
import { SheetFigures, SheetLines, SheetRow } from '../../components/payments/sheetParts';
import { api } from '../../lib/api';
import { formatDate } from '../../lib/dates';
import { formatMoney } from '../../lib/format';
import { methodLabel, type DocumentDetail } from '../../lib/salesRecords';
import { usePrintZoom } from '../print/usePrintZoom';
import { PrintSheet } from '../print/PrintSheet';

export function DocumentPrint() {
  usePrintZoom();
  const id = Number(useParams().id);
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
    <PrintSheet
      kind={quote ? 'QUOTE' : 'INVOICE'}
      kindClassName="sheet-kind strong"
      number={d.number}
      dates={
        <>
          <div className="sheet-kind">{formatDate(d.created_at)}</div>
          {quote && d.valid_until ? <div className="sheet-kind">Valid until {formatDate(d.valid_until)}</div> : null}
          {!quote && d.due_at ? <div className="sheet-kind">Due {formatDate(d.due_at)}</div> : null}
        </>
      }
    >
        {d.customer_name ? (
          <section className="sheet-bill">
            <h2 className="sheet-heading">Bill to</h2>
            <div className="strong">{d.customer_name}</div>
            {d.customer_phone ? <div>{d.customer_phone}</div> : null}
            {d.customer_email ? <div>{d.customer_email}</div> : null}
          </section>
        ) : null}
        <SheetLines items={d.items} first="Description" money={money} />
        <div className="sheet-totals right">
          <SheetFigures figures={d} taxLabel={settings.tax_label} money={money} />
          {!quote && d.amount_paid > 0 ? (
            <>
              <SheetRow label="Paid">{money(d.amount_paid)}</SheetRow>
              <SheetRow label="Balance due" className="strong">
                {money(d.balance)}
              </SheetRow>
            </>
          ) : null}
        </div>
        {d.payments.length > 0 ? (
          <div className="sheet-payments">
            {d.payments.map((p, i) => (
              <SheetRow key={i} label={`${methodLabel(p.method)} · ${formatDate(p.created_at)}`}>
                {money(p.amount)}
              </SheetRow>
            ))}
          </div>
        ) : null}
        {d.note ? <p className="doc-note">{d.note}</p> : null}
        <footer className="doc-foot">{quote ? 'This quote is an estimate and may be subject to change.' : 'Thank you for your business!'}</footer>
    </PrintSheet>
  );
}
