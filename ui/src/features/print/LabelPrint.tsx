import { useEffect, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router-dom';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import Printer from 'lucide-react/icons/printer';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Code128Barcode } from '../../components/Code128Barcode';
import { ProductLabel, ProductLabelNotice, type ProductForLabel } from '../inventory/ProductLabel';
import { Input, Label, Select } from '../../components/fields';
import { api } from '../../lib/api';
import printPage from '../../lib/print';
import type { TicketDetail } from '../../lib/records';
import { copiesFrom, labelCss, labelSize, LABEL_SIZES } from './labelSizes';
import { usePrintZoom } from './usePrintZoom';

export function LabelPrint() {
  usePrintZoom();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const { settings } = useApp();
  const type = params.get('type') ?? 'ticket';
  const id = Number(params.get('id'));
  const [size, setSize] = useState(LABEL_SIZES[0].key);
  const [copiesText, setCopiesText] = useState('1');
  const [record, setRecord] = useState<TicketDetail | ProductForLabel | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    const load = type === 'ticket' ? api.getTicket<TicketDetail | null>(id) : api.getProduct<ProductForLabel | null>(id);
    load.then(
      (found) => {
        setRecord(found);
        // Archived products are not found either; waiting would never end.
        if (!found && type !== 'ticket') setError('No product to label: it doesn’t exist or has been archived (restore it to print its label).');
      },
      (e) => setError(String(e)),
    );
  }, [type, id]);

  if (!record)
    return (
      <div className={error ? 'center danger' : 'center muted'}>
        {error ?? 'Loading…'}
        {error ? (
          <Button variant="secondary" onClick={() => navigate(-1)}>
            <ArrowLeft size={16} aria-hidden /> Back
          </Button>
        ) : null}
      </div>
    );
  const chosen = labelSize(size);
  const copies = copiesFrom(copiesText);

  const content = () => {
    if (type === 'ticket') {
      const t = record as TicketDetail;
      return (
        <>
          <div className="lbl-shop">{settings.shop_name}</div>
          <div className="lbl-number">#{t.number}</div>
          <div className="lbl-customer">{t.customer_name}</div>
          {t.asset_name ? <div className="lbl-item">{t.asset_name}</div> : null}
          <Code128Barcode value={String(t.number)} height={30} moduleWidth={1.4} quiet={10} className="lbl-barcode" />
          <div className="lbl-code">{t.number}</div>
        </>
      );
    }
    if (type === 'product') {
      return <ProductLabel product={record as ProductForLabel} symbol={settings.currency_symbol} />;
    }
    return null;
  };

  return (
    <div className="print-page label-page">
      <style>{labelCss(chosen)}</style>
      <div className="print-toolbar no-print">
        <Button variant="ghost" onClick={() => navigate(-1)}>
          <ArrowLeft size={16} aria-hidden /> Back
        </Button>
        <div className="field inline-field">
          <Label htmlFor="label-size">Label size</Label>
          <Select id="label-size" value={size} onChange={(e) => setSize(e.target.value)}>
            {LABEL_SIZES.map((s) => (
              <option key={s.key} value={s.key}>
                {s.caption}
              </option>
            ))}
          </Select>
        </div>
        <div className="field inline-field copies-field">
          <Label htmlFor="label-copies">Copies</Label>
          <Input id="label-copies" type="number" min={1} value={copiesText} onChange={(e) => setCopiesText(e.target.value)} />
        </div>
        <Button onClick={() => void printPage()}>
          <Printer size={16} aria-hidden /> Print
        </Button>
      </div>
      <p className="muted small no-print label-hint">
        Preview ({chosen.caption}). Use your label printer and set it as the destination when printing.
      </p>
      {type === 'product' ? <ProductLabelNotice product={record as ProductForLabel} /> : null}
      <div className="label-sheet">
        {Array.from({ length: copies }, (_, i) => (
          <div key={i} className={`label-box label-${chosen.key.replaceAll('.', '_')}`}>
            {content()}
          </div>
        ))}
      </div>
    </div>
  );
}
