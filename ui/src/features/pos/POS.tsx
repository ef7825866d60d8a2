import { useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router-dom';
import ShoppingCart from 'lucide-react/icons/shopping-cart';
import Trash2 from 'lucide-react/icons/trash-2';
import UserPlus from 'lucide-react/icons/user-plus';
import X from 'lucide-react/icons/x';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Card, CardContent, CardTitle } from '../../components/Card';
import { CustomerPickerModal } from '../../components/customers/CustomerPickerModal';
import { Input } from '../../components/fields';
import { PageHeader } from '../../components/PageHeader';
import { CardPaymentModal } from '../../components/payments/CardPaymentModal';
import { DiscountControls, FreeLineRow, QtyStepper, TotalRow, useProductSearch } from '../../components/payments/lineParts';
import { TemplatePicker } from '../../components/payments/TemplatePicker';
import { SearchInput } from '../../components/SearchInput';
import { api } from '../../lib/api';
import { cartQty, keepPercentFee, previewFigures } from '../../lib/cart';
import {
  EXPEDITED_LINE_KIND,
  expeditedFeeAmount,
  expeditedFeeEnabled,
  expeditedFeeLabel,
  isExpeditedPriority,
} from '../../lib/expeditedFee';
import { formatMoney, formatPercent } from '../../lib/format';
import { canDoAction } from '../../lib/permissions';
import type { Customer } from '../../lib/records';
import { draftLine, lineInput, type CashExtras, type DraftLine, type LineInput, type Product, type Tender } from '../../lib/salesRecords';
import { toast } from '../../lib/toast';
import { saleProblem } from './saleCheck';
import { TakePaymentModal } from './TakePaymentModal';

type CartLine = DraftLine & { track_stock?: boolean; stock_qty?: number };

interface PickedCustomer {
  id: number;
  name: string | null;
  phone: string | null;
  email: string | null;
}

/** The product an Enter in the search box means: an exact code, else the only result. */
export function scannedProduct(text: string, results: Product[]): Product | null {
  return results.find((p) => p.barcode === text || p.sku === text) ?? (results.length === 1 ? results[0] : null);
}

export function POS() {
  const { settings, currentUser } = useApp();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const money = (v: number) => formatMoney(v, settings.currency_symbol);

  // The query of a repair being charged is read once, when the page opens.
  const opening = useRef({
    customer: params.get('customer'),
    ticket: params.get('ticket'),
    ticketNumber: params.get('ticketNumber'),
    priority: params.get('priority'),
  }).current;

  const [query, setQuery] = useState('');
  const [lines, setLines] = useState<CartLine[]>(() => {
    if (!opening.ticketNumber) return [];
    const start: CartLine[] = [
      draftLine({ product_id: null, description: `Repair #${opening.ticketNumber}`, kind: 'service', qty: 1, unit_price: 0, taxable: true }),
    ];
    if (isExpeditedPriority(opening.priority) && expeditedFeeEnabled(settings))
      start.push(
        draftLine({
          product_id: null,
          description: expeditedFeeLabel(settings),
          kind: EXPEDITED_LINE_KIND,
          qty: 1,
          unit_price: expeditedFeeAmount(settings, 0),
          taxable: settings.expedited_fee_taxable,
        }),
      );
    return start;
  });
  const [discountMode, setDiscountMode] = useState<'fixed' | 'percent'>('fixed');
  const [discountValue, setDiscountValue] = useState(0);
  const [customer, setCustomer] = useState<PickedCustomer | null>(null);
  const ticketId = opening.ticket && Number.isFinite(Number(opening.ticket)) ? Number(opening.ticket) : null;
  const [cardEnabled, setCardEnabled] = useState(false);
  const [busy, setBusy] = useState(false);
  const [picking, setPicking] = useState(false);
  const [paying, setPaying] = useState(false);
  const [held, setHeld] = useState<{ tenders: Tender[]; extras: CashExtras | null } | null>(null);
  const mayDiscount = canDoAction(currentUser, 'discount');

  useEffect(() => {
    api.paymentEnabled().then(setCardEnabled, () => undefined);
  }, []);

  async function loadCustomer(id: number) {
    try {
      const c = await api.getCustomer<Customer | null>(id);
      setCustomer({ id, name: c?.name ?? null, phone: c?.phone || null, email: c?.email || null });
    } catch (e) {
      setCustomer({ id, name: null, phone: null, email: null });
      toast.error(String(e));
    }
  }
  useEffect(() => {
    const id = Number(opening.customer);
    if (opening.customer && Number.isFinite(id)) void loadCustomer(id);
    // Once, with the query of the opening.
  }, []);

  const tiles = useProductSearch(query, 40);

  // A percent fee follows the lines it is charged on.
  useEffect(() => {
    const kept = keepPercentFee(lines, settings);
    if (kept !== lines) setLines(kept);
  }, [lines, settings]);

  const figures = useMemo(
    () => previewFigures(lines, mayDiscount ? discountMode : 'fixed', mayDiscount ? discountValue : 0, settings),
    [lines, discountMode, discountValue, mayDiscount, settings],
  );

  function addProduct(p: Product) {
    setLines((current) => {
      const at = current.findIndex((l) => l.product_id === p.id);
      if (at >= 0) return current.map((l, i) => (i === at ? { ...l, qty: l.qty + 1 } : l));
      return [
        ...current,
        {
          ...draftLine({ product_id: p.id, description: p.name, kind: p.kind, qty: 1, unit_price: p.price, taxable: p.taxable }),
          track_stock: p.track_stock,
          stock_qty: p.stock_qty,
        },
      ];
    });
  }

  async function scan() {
    const text = query.trim();
    if (!text) return;
    try {
      const results = await api.listProducts<Product[]>(text);
      const found = scannedProduct(text, results);
      if (found) {
        addProduct(found);
        setQuery('');
      } else if (results.length === 0) toast.error(`No product matches “${text}”`);
      else toast.error('No exact match — pick from the list');
    } catch (e) {
      toast.error(String(e));
    }
  }

  const appendItems = (items: LineInput[]) => setLines((current) => [...current, ...items.map(draftLine)]);
  const setQty = (key: string, qty: number) =>
    setLines((current) => current.map((l) => (l.key === key ? { ...l, qty: cartQty(qty) } : l)));

  /** `cardPaid` is the amount a card has already paid for this sale, if any. */
  async function createSale(tenders: Tender[], extras: CashExtras | null, cardPaid: number | null = null) {
    setBusy(true);
    try {
      const id = await api.createSale<number>({
        customer_id: customer?.id ?? null,
        ticket_id: ticketId,
        employee_id: currentUser?.id ?? null,
        discount: figures.discount,
        tax_rate: settings.tax_rate,
        items: lines.map(lineInput),
        payments: tenders,
        note: null,
      });
      navigate(`/sales/${id}/receipt`, { state: extras });
    } catch (e) {
      // The card has been charged and the sale is not stored: say so plainly, and where the
      // payment can be found, so the money is neither lost from sight nor charged twice.
      if (cardPaid !== null)
        toast.error(
          `The card payment of ${money(cardPaid)} was received, but the sale couldn't be saved: ${String(e)} ` +
            'The payment stays listed as paid under Settings → Payments; refund it at the card service before ringing the sale up again.',
        );
      else toast.error(String(e));
    } finally {
      setBusy(false);
    }
  }

  async function confirmPayment(tenders: Tender[], extras: CashExtras | null) {
    const card = tenders.filter((t) => t.method === 'card');
    if (!cardEnabled || card.length === 0) {
      await createSale(tenders, extras);
      return;
    }
    setBusy(true);
    const problem = await saleProblem(lines.map(lineInput), customer?.id ?? null, {
      preventOversell: settings.prevent_oversell,
      customerExists: async (id) => (await api.getCustomer(id)) !== null,
      product: (id) => api.getProduct<Product | null>(id),
    }).catch((e: unknown) => String(e));
    setBusy(false);
    if (problem) {
      toast.error(problem);
      return;
    }
    setPaying(false);
    setHeld({ tenders, extras });
  }

  const cardAmount = held ? held.tenders.filter((t) => t.method === 'card').reduce((s, t) => s + t.amount, 0) : 0;

  return (
    <div className="page">
      <PageHeader title="Point of Sale" />
      <div className="pos-grid">
        <div className="pos-catalogue">
          <div className="pos-tools">
            <TemplatePicker onApply={appendItems} />
          </div>
          <form
            onSubmit={(e) => {
              e.preventDefault();
              void scan();
            }}
          >
            <SearchInput
              autoFocus
              label="Search products"
              placeholder="Search products, parts, services… (or scan a barcode)"
              value={query}
              onChange={setQuery}
            />
          </form>
          <div className="pos-tiles">
            {tiles.map((p) => (
              <button key={p.id} type="button" className="pos-tile" onClick={() => addProduct(p)}>
                <span className="pos-tile-name">{p.name}</span>
                <span className="pos-tile-price">{money(p.price)}</span>
              </button>
            ))}
          </div>
          <Card>
            <CardContent className="stack">
              <CardTitle>Add a custom item</CardTitle>
              <FreeLineRow placeholder="Description" buttonLabel="Add custom item" kind="custom" suggest onAdd={(line) => appendItems([line])} />
            </CardContent>
          </Card>
        </div>

        <Card className="pos-cart">
          <div className="pos-cart-head">
            {customer ? (
              <span className="inline-icon strong truncate">
                {customer.name ?? `Customer #${customer.id}`}
                <Button variant="ghost" size="sm" aria-label="Remove customer" onClick={() => setCustomer(null)}>
                  <X size={16} aria-hidden />
                </Button>
              </span>
            ) : (
              <Button variant="secondary" size="sm" onClick={() => setPicking(true)}>
                <UserPlus size={16} aria-hidden /> Add customer
              </Button>
            )}
            {ticketId !== null ? <span className="muted small">Linked to repair</span> : null}
          </div>
          <div className="pos-lines">
            {lines.length === 0 ? (
              <div className="pos-empty">
                <ShoppingCart size={32} aria-hidden />
                <span>Add items to start a sale</span>
              </div>
            ) : (
              lines.map((l) => (
                <div key={l.key} className="cart-line">
                  <div className="cart-line-top">
                    <span className="strong">{l.description}</span>
                    <span className="muted small nowrap">{money(l.unit_price)} each</span>
                  </div>
                  <div className="cart-line-controls">
                    <QtyStepper qty={l.qty} onChange={(qty) => setQty(l.key, qty)}>
                      <Input
                        className="qty-input"
                        type="number"
                        min={1}
                        aria-label="Quantity"
                        value={l.qty}
                        onFocus={(e) => e.target.select()}
                        onChange={(e) => setQty(l.key, Math.round(Number(e.target.value)))}
                      />
                    </QtyStepper>
                    <span className="cart-line-amount">{money(l.qty * l.unit_price)}</span>
                    <Button variant="ghost" size="sm" aria-label="Remove" onClick={() => setLines(lines.filter((x) => x.key !== l.key))}>
                      <Trash2 size={16} aria-hidden />
                    </Button>
                  </div>
                  {l.track_stock && l.stock_qty !== undefined && l.qty > l.stock_qty ? (
                    <span className="warning-text small">only {l.stock_qty} in stock</span>
                  ) : null}
                </div>
              ))
            )}
          </div>
          <div className="pos-totals">
            <TotalRow label="Subtotal">{money(figures.subtotal)}</TotalRow>
            <div className="total-row">
              <span>
                Discount
                {discountMode === 'percent' && discountValue > 0 && mayDiscount ? <span className="muted"> (−{money(figures.discount)})</span> : null}
              </span>
              <DiscountControls mode={discountMode} value={discountValue} allowed={mayDiscount} onMode={setDiscountMode} onValue={setDiscountValue} />
            </div>
            <TotalRow label={`${settings.tax_label} (${formatPercent(settings.tax_rate)})`}>{money(figures.tax)}</TotalRow>
            <TotalRow label="Total" className="grand">
              {money(figures.total)}
            </TotalRow>
            <Button size="lg" className="charge-button" disabled={lines.length === 0} onClick={() => setPaying(true)}>
              Charge {money(figures.total)}
            </Button>
          </div>
        </Card>
      </div>

      <CustomerPickerModal
        open={picking}
        onClose={() => setPicking(false)}
        onPick={(id) => {
          setPicking(false);
          void loadCustomer(id);
        }}
      />
      <TakePaymentModal
        open={paying}
        total={figures.total}
        busy={busy}
        onClose={() => setPaying(false)}
        onComplete={(tenders, extras) => void confirmPayment(tenders, extras)}
      />
      <CardPaymentModal
        open={held !== null}
        amount={cardAmount > 0 ? cardAmount : Math.round(figures.total * 100) / 100}
        description="Point of sale"
        reference="pos-sale"
        customerPhone={customer?.phone}
        customerEmail={customer?.email}
        onClose={() => setHeld(null)}
        onPaid={async () => {
          if (held) await createSale(held.tenders, held.extras, cardAmount > 0 ? cardAmount : Math.round(figures.total * 100) / 100);
        }}
      />
    </div>
  );
}
