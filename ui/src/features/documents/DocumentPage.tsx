import { useCallback, useEffect, useMemo, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import Printer from 'lucide-react/icons/printer';
import Trash2 from 'lucide-react/icons/trash-2';
import UserPlus from 'lucide-react/icons/user-plus';
import X from 'lucide-react/icons/x';
import { useApp } from '../../app/provider';
import { Badge } from '../../components/Badge';
import { Button } from '../../components/Button';
import { Card, CardContent, CardTitle } from '../../components/Card';
import { CustomerPickerModal } from '../../components/customers/CustomerPickerModal';
import { Input, Label, Textarea } from '../../components/fields';
import { CardPaymentModal } from '../../components/payments/CardPaymentModal';
import { DiscountControls, FreeLineRow, PriceInput, ProductSearchAdd, productLine, QtyStepper, TotalRow } from '../../components/payments/lineParts';
import { TemplatePicker } from '../../components/payments/TemplatePicker';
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
                <ProductSearchAdd limit={24} onPick={(p) => appendItems([productLine(p)])} />
                <FreeLineRow placeholder="Or add a custom line…" buttonLabel="Add line item" kind="custom" suggest onAdd={(line) => appendItems([line])} />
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
                      <QtyStepper qty={l.qty} onChange={(qty) => updateLine(l.key, { qty })} />
                      <PriceInput label="Unit price" value={l.unit_price} onChange={(unit_price) => updateLine(l.key, { unit_price })} />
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
              <TotalRow label="Subtotal">{money(figures.subtotal)}</TotalRow>
              <div className="total-row">
                <span>
                  Discount
                  {editable && discountMode === 'percent' && discountValue > 0 && mayDiscount ? (
                    <span className="muted"> (−{money(figures.discount)})</span>
                  ) : null}
                </span>
                {editable ? (
                  <DiscountControls mode={discountMode} value={discountValue} allowed={mayDiscount} onMode={setDiscountMode} onValue={setDiscountValue} />
                ) : (
                  <span>{money(figures.discount)}</span>
                )}
              </div>
              <TotalRow label={`${settings.tax_label} (${formatPercent(settings.tax_rate)})`}>{money(figures.tax)}</TotalRow>
              <TotalRow label="Total" className="grand">
                {money(figures.total)}
              </TotalRow>
              {doc && doc.kind === 'invoice' && doc.amount_paid > 0 ? (
                <>
                  <TotalRow label="Paid" className="success-text">
                    {money(doc.amount_paid)}
                  </TotalRow>
                  <TotalRow label="Balance" className="strong">
                    {money(doc.balance)}
                  </TotalRow>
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
