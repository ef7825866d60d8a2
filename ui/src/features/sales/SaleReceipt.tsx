import { useCallback, useEffect, useState } from 'react';
import { useLocation, useNavigate, useParams } from 'react-router-dom';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import Printer from 'lucide-react/icons/printer';
import Undo2 from 'lucide-react/icons/undo-2';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { SheetFigures, SheetLines, SheetRow } from '../../components/payments/sheetParts';
import { ShopContact } from '../../components/ShopContact';
import { api } from '../../lib/api';
import { confirm } from '../../lib/confirm';
import { formatDateTime } from '../../lib/dates';
import { formatMoney } from '../../lib/format';
import { canDoAction } from '../../lib/permissions';
import printPage from '../../lib/print';
import { methodLabel, type CashExtras, type SaleDetail } from '../../lib/salesRecords';
import { toast } from '../../lib/toast';
import { usePrintZoom } from '../print/usePrintZoom';

// The card service takes no refund from here, so the wording must not promise one.
export const VOID_MESSAGE =
  'This reverses the sale and returns any tracked items to stock. It stays on record marked VOIDED. ' +
  "A card payment is not refunded by this: refund it at the card service. This can't be undone.";

function cashExtras(state: unknown): CashExtras | null {
  if (!state || typeof state !== 'object') return null;
  const { tendered, change } = state as Partial<CashExtras>;
  return typeof tendered === 'number' && typeof change === 'number' ? { tendered, change } : null;
}

export function SaleReceipt() {
  usePrintZoom();
  const id = Number(useParams().id);
  const navigate = useNavigate();
  const extras = cashExtras(useLocation().state);
  const { settings, currentUser } = useApp();
  const [sale, setSale] = useState<SaleDetail | null>(null);
  const money = (v: number) => formatMoney(v, settings.currency_symbol);

  const load = useCallback(() => {
    api.getSale<SaleDetail | null>(id).then(setSale, () => undefined);
  }, [id]);
  useEffect(load, [load]);

  async function voidIt(s: SaleDetail) {
    const yes = await confirm({
      title: 'Void / refund this sale?',
      message: VOID_MESSAGE,
      confirmText: 'Void / refund',
      danger: true,
    });
    if (!yes) return;
    try {
      await api.voidSale(s.id, currentUser?.id ?? null);
      toast.success('Sale voided');
      load();
    } catch (e) {
      toast.error(String(e));
    }
  }

  if (!sale) return <div className="center muted">Loading…</div>;
  const s = sale;
  return (
    <div className="print-page">
      <div className="sheet receipt">
        <div className="print-toolbar no-print">
          <Button variant="ghost" onClick={() => navigate('/pos')}>
            <ArrowLeft size={16} aria-hidden /> New sale
          </Button>
          <div className="button-row">
            {s.status !== 'void' && canDoAction(currentUser, 'void_refund') ? (
              <Button variant="secondary" onClick={() => void voidIt(s)}>
                <Undo2 size={16} aria-hidden /> Void / refund
              </Button>
            ) : null}
            <Button onClick={() => void printPage()}>
              <Printer size={16} aria-hidden /> Print
            </Button>
          </div>
        </div>
        <header className="receipt-head">
          {settings.logo ? <img className="sheet-logo receipt-logo" src={settings.logo} alt="Shop logo" /> : null}
          <h1 className="sheet-shop">{settings.shop_name}</h1>
          <ShopContact settings={settings} />
          <div>Receipt #{s.number}</div>
          <div>{formatDateTime(s.created_at)}</div>
          {s.customer_name ? <div>Customer: {s.customer_name}</div> : null}
        </header>
        <SheetLines items={s.items} first="Item" money={money} />
        <div className="sheet-totals">
          <SheetFigures figures={s} taxLabel={settings.tax_label} money={money} />
        </div>
        <div className="sheet-totals sheet-tenders">
          {s.payments.map((p, i) => (
            <SheetRow key={i} label={methodLabel(p.method)}>
              {money(p.amount)}
            </SheetRow>
          ))}
          {extras ? (
            <>
              <SheetRow label="Cash tendered">{money(extras.tendered)}</SheetRow>
              <SheetRow label="Change">{money(extras.change)}</SheetRow>
            </>
          ) : null}
        </div>
        {s.status === 'void' ? <div className="receipt-void">** VOIDED **</div> : null}
        <footer className="receipt-foot">Thank you for your business!</footer>
      </div>
    </div>
  );
}
