import { useCallback, useEffect, useMemo, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import Minus from 'lucide-react/icons/minus';
import Plus from 'lucide-react/icons/plus';
import Printer from 'lucide-react/icons/printer';
import Trash2 from 'lucide-react/icons/trash-2';
import UserPlus from 'lucide-react/icons/user-plus';
import X from 'lucide-react/icons/x';
import { useApp } from '../../app/provider';
import { Badge } from '../../components/Badge';
import { Button } from '../../components/Button';
import { Card, CardContent, CardTitle } from '../../components/Card';
import { CustomerPickerModal } from '../../components/customers/CustomerPickerModal';
import { Input, Label, Select, Textarea } from '../../components/fields';
import { CardPaymentModal } from '../../components/payments/CardPaymentModal';
import { LineSuggestInput } from '../../components/payments/LineSuggestInput';
import { TemplatePicker } from '../../components/payments/TemplatePicker';
import { SearchInput } from '../../components/SearchInput';
import { api } from '../../lib/api';
import { keepPercentFee, previewFigures } from '../../lib/cart';
import { confirm } from '../../lib/confirm';
import { formatMoney, formatPercent } from '../../lib/format';
import { canDoAction, canUseArea } from '../../lib/permissions';
import type { Customer } from '../../lib/records';
import {
  draftLine,
  lineInput,
  type DocKind,
  type DocumentDetail,
  type DraftLine,
  type LineInput,
  type Product,
} from '../../lib/salesRecords';
import { toast } from '../../lib/toast';
import { documentStatus, kindRoute, kindWord } from './documentStatus';
import { RecordPaymentModal } from './RecordPaymentModal';

type Dialog = 'customer' | 'payment' | 'card' | null;

export function DocumentPage({ kind }: { kind: DocKind }) {
  const { settings, currentUser } = useApp();
  const navigate = useNavigate();
  const routeId = useParams().id;
  const isNew = routeId === 'new';
  const id = isNew ? null : Number(routeId);
  const word = kindWord(kind);
  const money = (v: number) => formatMoney(v, settings.currency_symbol);

  const [doc, setDoc] = useState<DocumentDetail | null>(null);
  const [lines, setLines] = useState<DraftLine[]>([]);
  const [customer, setCustomer] = useState<{ id: number; name: string | null } | null>(null);
  const [discountMode, setDiscountMode] = useState<'fixed' | 'percent'>('fixed');
  const [discountValue, setDiscountValue] = useState(0);
  const [note, setNote] = useState('');
  const [date, setDate] = useState('');
  const [search, setSearch] = useState('');
  const [results, setResults] = useState<Product[]>([]);
  const [freeText, setFreeText] = useState('');
  const [freePrice, setFreePrice] = useState(0);
  const [cardEnabled, setCardEnabled] = useState(false);
  const [busy, setBusy] = useState(false);
  const [dialog, setDialog] = useState<Dialog>(null);

  const editable = isNew || doc?.status === 'draft';
  const mayDiscount = canDoAction(currentUser, 'discount');

  const load = useCallback(async () => {
    if (id === null) return;
    const d = await api.getDocument<DocumentDetail | null>(id);
    setDoc(d);
    if (!d) return;
    setLines(d.items.map(draftLine));
    setCustomer(d.customer_id !== null ? { id: d.customer_id, name: d.customer_name } : null);
    setDiscountMode('fixed');
    setDiscountValue(d.discount);
    setNote(d.note ?? '');
    setDate((d.kind === 'quote' ? d.valid_until : d.due_at) ?? '');
  }, [id]);

  useEffect(() => {
    void load().catch((e: unknown) => toast.error(String(e)));
  }, [load]);
  useEffect(() => {
    api.paymentEnabled().then(setCardEnabled, () => setCardEnabled(false));
  }, []);

  // A card payment taken while the page was closed is booked when the invoice is opened.
  const docId = doc?.id;
  const openBalance = doc !== null && doc.kind === 'invoice' && doc.balance > 0;
  useEffect(() => {
    if (docId === undefined || !openBalance || !cardEnabled) return;
    api.reconcileDocumentPayments(docId).then(
      (booked) => {
        if (booked > 0) void load().catch(() => undefined);
      },
      () => undefined,
    );
    // Only when another document is loaded or card payments become enabled.
  }, [docId, cardEnabled]);

  useEffect(() => {
    if (!editable) return;
    let live = true;
    const timer = setTimeout(() => {
      api.listProducts<Product[]>(search).then(
        (list) => live && setResults(list.slice(0, 24)),
        () => undefined,
      );
    }, 150);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [search, editable]);

  useEffect(() => {
    if (!editable) return;
    const kept = keepPercentFee(lines, settings);
    if (kept !== lines) setLines(kept);
  }, [lines, settings, editable]);

  const preview = useMemo(
    () => previewFigures(lines, mayDiscount ? discountMode : 'fixed', mayDiscount ? discountValue : 0, settings),
    [lines, discountMode, discountValue, mayDiscount, settings],
  );
  // A document past its draft shows what was stored, not today's rates.
  const figures = !editable && doc ? { subtotal: doc.subtotal, discount: doc.discount, tax: doc.tax, total: doc.total } : preview;

  const appendItems = (items: LineInput[]) => setLines((current) => [...current, ...items.map(draftLine)]);
  const updateLine = (key: string, change: Partial<DraftLine>) =>
    setLines((current) => current.map((l) => (l.key === key ? { ...l, ...change } : l)));

  async function run(action: () => Promise<void>) {
    setBusy(true);
    try {
      await action();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setBusy(false);
    }
  }

  function save() {
    if (lines.length === 0) return;
    const input = {
      kind,
      customer_id: customer?.id ?? null,
      ticket_id: doc?.ticket_id ?? null,
      employee_id: currentUser?.id ?? null,
      discount: preview.discount,
      tax_rate: settings.tax_rate,
      note: note.trim() || null,
      valid_until: kind === 'quote' ? date || null : null,
      due_at: kind === 'invoice' ? date || null : null,
      items: lines.map(lineInput),
    };
    void run(async () => {
      if (id === null) {
        const newId = await api.createDocument<number>(input);
        navigate(`${kindRoute(kind)}/${newId}`);
      } else {
        await api.updateDocument(id, input);
        await load();
      }
    });
  }

  async function pickCustomer(picked: number) {
    setDialog(null);
    try {
      const c = await api.getCustomer<Customer | null>(picked);
      setCustomer({ id: picked, name: c?.name ?? null });
    } catch (e) {
      toast.error(String(e));
    }
  }

  async function remove(d: DocumentDetail) {
    const yes = await confirm({
      title: `Delete this ${word.toLowerCase()}?`,
      message: "This can't be undone.",
      confirmText: 'Delete',
      danger: true,
    });
    if (yes)
      void run(async () => {
        await api.deleteDocument(d.id);
        navigate(kindRoute(kind));
      });
  }

  const status = doc ? documentStatus(doc.status) : null;
  const payable = doc !== null && doc.kind === 'invoice' && doc.status !== 'void' && doc.balance > 0;
  const mayCharge = payable && cardEnabled && canUseArea(currentUser, 'pos');
  const title = isNew ? `New ${word.toLowerCase()}` : doc ? `${word} #${doc.number}` : word;

  return (
    <div className="page">
      <Link to={kindRoute(kind)} className="back-link">
        <ArrowLeft size={16} aria-hidden /> All {word.toLowerCase()}s
      </Link>
      <div className="page-header">
        <div className="button-row">
          <h1 className="page-title">{title}</h1>
          {status ? <Badge tone={status.tone}>{status.label}</Badge> : null}
        </div>
        <div className="button-row">
          {doc ? (
            <Button variant="secondary" onClick={() => navigate(`/documents/${doc.id}/print`)}>
              <Printer size={16} aria-hidden /> Print
            </Button>
          ) : null}
          {editable && (isNew || doc) ? (
            <Button disabled={lines.length === 0 || busy} onClick={save}>
              {busy ? 'Saving…' : isNew ? 'Create' : 'Save'}
            </Button>
          ) : null}
        </div>
      </div>

      <div className="doc-grid">
        <div className="stack">
          {editable ? (
            <Card>
              <CardContent className="stack">
                <div className="pos-tools">
                  <TemplatePicker onApply={appendItems} />
                </div>
                <div className="suggest-wrap">
                  <SearchInput label="Search products to add" placeholder="Search products to add…" value={search} onChange={setSearch} />
                  {search && results.length > 0 ? (
                    <div className="suggest-list" role="listbox">
                      {results.map((p) => (
                        <button
                          key={p.id}
                          type="button"
                          role="option"
                          aria-selected={false}
                          className="suggest-row"
                          onClick={() => {
                            appendItems([{ product_id: p.id, description: p.name, kind: p.kind, qty: 1, unit_price: p.price, taxable: p.taxable }]);
                            setSearch('');
                          }}
                        >
                          <span>{p.name}</span>
                          <span className="muted">{money(p.price)}</span>
                        </button>
                      ))}
                    </div>
                  ) : null}
                </div>
                <div className="add-line-row">
                  <LineSuggestInput
                    placeholder="Or add a custom line…"
                    value={freeText}
                    onChange={setFreeText}
                    onPick={(s) => {
                      setFreeText(s.description);
                      setFreePrice(s.unit_price);
                    }}
                  />
                  <Input
                    className="price-input"
                    type="number"
                    step="0.01"
                    aria-label="Price"
                    placeholder="Price"
                    value={freePrice === 0 ? '' : freePrice}
                    onChange={(e) => setFreePrice(Number(e.target.value) || 0)}
                  />
                  <Button
                    aria-label="Add line item"
                    disabled={!freeText.trim()}
                    onClick={() => {
                      appendItems([{ product_id: null, description: freeText.trim(), kind: 'custom', qty: 1, unit_price: freePrice, taxable: true }]);
                      setFreeText('');
                      setFreePrice(0);
                    }}
                  >
                    <Plus size={18} aria-hidden />
                  </Button>
                </div>
              </CardContent>
            </Card>
          ) : null}

          <Card>
            <CardContent>
              {lines.length === 0 ? (
                <p className="muted">No line items yet.</p>
              ) : (
                lines.map((l) =>
                  editable ? (
                    <div key={l.key} className="doc-line">
                      <Input className="grow" aria-label="Description" value={l.description} onChange={(e) => updateLine(l.key, { description: e.target.value })} />
                      <Button variant="secondary" size="sm" aria-label="Decrease quantity" onClick={() => updateLine(l.key, { qty: Math.max(1, l.qty - 1) })}>
                        <Minus size={14} aria-hidden />
                      </Button>
                      <span className="qty-text">{l.qty}</span>
                      <Button variant="secondary" size="sm" aria-label="Increase quantity" onClick={() => updateLine(l.key, { qty: l.qty + 1 })}>
                        <Plus size={14} aria-hidden />
                      </Button>
                      <Input
                        className="price-input"
                        type="number"
                        step="0.01"
                        aria-label="Unit price"
                        value={l.unit_price}
                        onChange={(e) => updateLine(l.key, { unit_price: Number(e.target.value) || 0 })}
                      />
                      <input type="checkbox" title="Taxable" aria-label="Taxable" checked={l.taxable} onChange={(e) => updateLine(l.key, { taxable: e.target.checked })} />
                      <Button variant="ghost" size="sm" aria-label="Remove" onClick={() => setLines(lines.filter((x) => x.key !== l.key))}>
                        <Trash2 size={16} aria-hidden />
                      </Button>
                    </div>
                  ) : (
                    <div key={l.key} className="doc-line">
                      <span className="grow">{l.description}</span>
                      <span className="muted">× {l.qty}</span>
                      <span className="cart-line-amount">{money(l.qty * l.unit_price)}</span>
                    </div>
                  ),
                )
              )}
            </CardContent>
          </Card>

          <Card>
            <CardContent className="stack">
              <CardTitle>Notes</CardTitle>
              {editable ? (
                <Textarea aria-label="Notes" placeholder="Notes shown on the document…" value={note} onChange={(e) => setNote(e.target.value)} />
              ) : (
                <p className="pre-line">{note || '—'}</p>
              )}
            </CardContent>
          </Card>
        </div>

        <div className="stack">
          <Card>
            <CardContent className="stack">
              <div className="field">
                <Label>Customer</Label>
                {customer ? (
                  <span className="inline-icon strong">
                    {customer.name ?? `Customer #${customer.id}`}
                    {editable ? (
                      <Button variant="ghost" size="sm" aria-label="Remove" onClick={() => setCustomer(null)}>
                        <X size={16} aria-hidden />
                      </Button>
                    ) : null}
                  </span>
                ) : editable ? (
                  <Button variant="secondary" className="full-width" onClick={() => setDialog('customer')}>
                    <UserPlus size={16} aria-hidden /> Add customer
                  </Button>
                ) : (
                  <span>—</span>
                )}
              </div>
              <div className="field">
                <Label htmlFor="doc-date">{kind === 'quote' ? 'Valid until' : 'Due date'}</Label>
                <Input id="doc-date" type="date" disabled={!editable} value={date} onChange={(e) => setDate(e.target.value)} />
              </div>
              <hr className="rule" />
              <div className="total-row">
                <span>Subtotal</span>
                <span>{money(figures.subtotal)}</span>
              </div>
              <div className="total-row">
                <span>
                  Discount
                  {editable && discountMode === 'percent' && discountValue > 0 && mayDiscount ? (
                    <span className="muted"> (−{money(figures.discount)})</span>
                  ) : null}
                </span>
                {editable ? (
                  <span className="discount-controls">
                    <Select
                      aria-label="Discount type"
                      value={discountMode}
                      disabled={!mayDiscount}
                      onChange={(e) => setDiscountMode(e.target.value === 'percent' ? 'percent' : 'fixed')}
                    >
                      <option value="fixed">{settings.currency_symbol}</option>
                      <option value="percent">%</option>
                    </Select>
                    <Input
                      type="number"
                      step="0.01"
                      aria-label="Discount"
                      disabled={!mayDiscount}
                      title={mayDiscount ? undefined : "You're not allowed to give discounts."}
                      value={discountValue === 0 ? '' : discountValue}
                      onChange={(e) => setDiscountValue(Number(e.target.value) || 0)}
                    />
                  </span>
                ) : (
                  <span>{money(figures.discount)}</span>
                )}
              </div>
              <div className="total-row">
                <span>
                  {settings.tax_label} ({formatPercent(settings.tax_rate)})
                </span>
                <span>{money(figures.tax)}</span>
              </div>
              <div className="total-row grand">
                <span>Total</span>
                <span>{money(figures.total)}</span>
              </div>
              {doc && doc.kind === 'invoice' && doc.amount_paid > 0 ? (
                <>
                  <div className="total-row success-text">
                    <span>Paid</span>
                    <span>{money(doc.amount_paid)}</span>
                  </div>
                  <div className="total-row strong">
                    <span>Balance</span>
                    <span>{money(doc.balance)}</span>
                  </div>
                </>
              ) : null}
            </CardContent>
          </Card>

          {doc ? (
            <Card>
              <CardContent className="doc-actions">
                {doc.status === 'draft' ? (
                  <Button
                    variant="secondary"
                    disabled={busy}
                    onClick={() =>
                      void run(async () => {
                        await api.setDocumentStatus(doc.id, 'sent');
                        await load();
                      })
                    }
                  >
                    Mark as sent
                  </Button>
                ) : null}
                {doc.kind === 'quote' && doc.status !== 'converted' ? (
                  <Button
                    variant="secondary"
                    disabled={busy}
                    onClick={() =>
                      void run(async () => {
                        const invoiceId = await api.convertQuoteToInvoice<number>(doc.id);
                        navigate(`/invoices/${invoiceId}`);
                      })
                    }
                  >
                    Convert to invoice
                  </Button>
                ) : null}
                {doc.kind === 'quote' && doc.customer_id !== null && doc.ticket_id === null ? (
                  <Button
                    variant="secondary"
                    disabled={busy}
                    onClick={() =>
                      void run(async () => {
                        const ticketId = await api.documentToTicket<number>(doc.id, currentUser?.id ?? null);
                        navigate(`/tickets/${ticketId}`);
                      })
                    }
                  >
                    Start repair
                  </Button>
                ) : null}
                {payable ? (
                  <Button disabled={busy} onClick={() => setDialog('payment')}>
                    Record payment
                  </Button>
                ) : null}
                {mayCharge ? (
                  <Button variant="secondary" disabled={busy} onClick={() => setDialog('card')}>
                    Charge card
                  </Button>
                ) : null}
                {mayCharge ? (
                  <Button
                    variant="ghost"
                    disabled={busy}
                    onClick={() =>
                      void run(async () => {
                        const booked = await api.reconcileDocumentPayments(doc.id);
                        await load();
                        if (booked > 0) toast.success(`${money(booked)} card payment recorded.`);
                        else toast('No new card payment yet.');
                      })
                    }
                  >
                    Check for payment
                  </Button>
                ) : null}
                {canDoAction(currentUser, 'delete') ? (
                  <Button variant="danger" disabled={busy} onClick={() => void remove(doc)}>
                    Delete
                  </Button>
                ) : null}
              </CardContent>
            </Card>
          ) : null}
        </div>
      </div>

      <CustomerPickerModal open={dialog === 'customer'} onClose={() => setDialog(null)} onPick={(picked) => void pickCustomer(picked)} />
      {doc ? (
        <>
          <RecordPaymentModal
            open={dialog === 'payment'}
            onClose={() => setDialog(null)}
            balance={doc.balance}
            currencySymbol={settings.currency_symbol}
            onConfirm={async (method, amount) => {
              try {
                await api.recordDocumentPayment(doc.id, method, amount);
                setDialog(null);
                await load();
              } catch (e) {
                toast.error(String(e));
              }
            }}
          />
          <CardPaymentModal
            open={dialog === 'card'}
            amount={doc.balance}
            description={`Invoice #${doc.number}`}
            reference={`invoice:${doc.id}`}
            customerPhone={doc.customer_phone}
            customerEmail={doc.customer_email}
            onClose={() => setDialog(null)}
            onPaid={async () => {
              await api.reconcileDocumentPayments(doc.id).catch(() => 0);
              await load().catch(() => undefined);
            }}
          />
        </>
      ) : null}
    </div>
  );
}
