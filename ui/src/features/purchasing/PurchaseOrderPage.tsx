import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import Ban from 'lucide-react/icons/ban';
import Minus from 'lucide-react/icons/minus';
import Plus from 'lucide-react/icons/plus';
import Printer from 'lucide-react/icons/printer';
import Search from 'lucide-react/icons/search';
import Send from 'lucide-react/icons/send';
import Trash2 from 'lucide-react/icons/trash-2';
import { useApp } from '../../app/provider';
import { Badge } from '../../components/Badge';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Input, Label, Textarea } from '../../components/fields';
import { PageHeader } from '../../components/PageHeader';
import { api } from '../../lib/api';
import { cx } from '../../lib/cx';
import { formatMoney } from '../../lib/format';
import { canDoAction } from '../../lib/permissions';
import { toast } from '../../lib/toast';
import type { Product, Supplier } from '../inventory/inventory';
import { SupplierSelect } from '../inventory/StockPieces';
import {
  clampReceive,
  editorTotals,
  newPO,
  outstandingOf,
  presetReceive,
  purchaseOrderStatus,
  receiveLines,
  type EditorLine,
  type PODetail,
  type POForm,
} from './purchaseOrders';
import '../inventory/inventory.css';

const SEARCH_DELAY_MS = 150;
const SEARCH_LIMIT = 24;

let nextKey = 1;
const lineOf = (l: Omit<EditorLine, 'key'>): EditorLine => ({ key: nextKey++, ...l });

export function PurchaseOrderPage() {
  const routeId = useParams().id ?? 'new';
  const isNew = routeId === 'new';
  const id = Number(routeId);
  const fieldId = useId();
  const navigate = useNavigate();
  const { settings, currentUser } = useApp();
  const money = (n: number) => formatMoney(n, settings.currency_symbol);
  const employeeId = currentUser?.id ?? null;

  const [order, setOrder] = useState<PODetail | null>(null);
  const [suppliers, setSuppliers] = useState<Supplier[]>([]);
  const [lines, setLines] = useState<EditorLine[]>([]);
  const [form, setForm] = useState<POForm>({ supplier_id: null, note: '', expected_at: '' });
  const [search, setSearch] = useState('');
  const [results, setResults] = useState<Product[]>([]);
  const [busy, setBusy] = useState(false);
  const [receiving, setReceiving] = useState(false);
  const [entered, setEntered] = useState<Record<number, number>>({});
  const searchTicket = useRef(0);

  const load = useCallback(
    async (reportFailure: boolean) => {
      try {
        setSuppliers(await api.listSuppliers<Supplier[]>());
        if (isNew) return;
        const o = await api.getPurchaseOrder<PODetail | null>(id);
        if (!o) return;
        setOrder(o);
        setLines(
          o.items.map((it) =>
            lineOf({
              item_id: it.id,
              product_id: it.product_id,
              description: it.description,
              qty: it.qty,
              unit_cost: it.unit_cost,
              qty_received: it.qty_received,
            }),
          ),
        );
        setForm({ supplier_id: o.supplier_id, note: o.note ?? '', expected_at: o.expected_at ?? '' });
      } catch (e) {
        if (reportFailure) toast.error(String(e));
      }
    },
    [id, isNew],
  );

  useEffect(() => {
    setOrder(null);
    setLines([]);
    setForm({ supplier_id: null, note: '', expected_at: '' });
    setReceiving(false);
    void load(false);
  }, [load]);

  const editable = isNew || order?.status === 'draft';

  useEffect(() => {
    if (!editable) return;
    const timer = setTimeout(() => {
      const ticket = ++searchTicket.current;
      api.listProducts<Product[]>(search, false, false, null).then(
        (list) => ticket === searchTicket.current && setResults(list.slice(0, SEARCH_LIMIT)),
        () => undefined,
      );
    }, SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [search, editable]);

  const { total, outstanding, partlyReceived } = editorTotals(lines);

  /** Runs one save or action under the busy flag; a failure shows and leaves the page as it is. */
  async function run(step: () => Promise<void>) {
    setBusy(true);
    try {
      await step();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setBusy(false);
    }
  }

  const save = () => {
    if (lines.length === 0) return;
    void run(async () => {
      const po = newPO(form, lines, employeeId);
      if (isNew) {
        const created = await api.createPurchaseOrder<number>(po);
        navigate(`/purchase-orders/${created}`);
      } else {
        await api.updatePurchaseOrder(id, po);
        await load(true);
      }
    });
  };

  const act = (step: () => Promise<unknown>) =>
    void run(async () => {
      await step();
      await load(true);
    });

  function confirmReceived() {
    const chosen = receiveLines(lines, entered);
    if (chosen.length === 0) {
      toast.error('Enter a quantity to receive on at least one line.');
      return;
    }
    void run(async () => {
      await api.receivePurchaseOrderItems(id, chosen, employeeId);
      setReceiving(false);
      await load(true);
    });
  }

  const addProduct = (p: Product) => {
    setLines((ls) => [
      ...ls,
      lineOf({ item_id: null, product_id: p.id, description: p.name, qty: 1, unit_cost: p.cost, qty_received: 0 }),
    ]);
    setSearch('');
  };
  const changeLine = (key: number, change: Partial<EditorLine>) =>
    setLines((ls) => ls.map((l) => (l.key === key ? { ...l, ...change } : l)));

  const status = order ? purchaseOrderStatus(order.status) : null;
  const title = isNew ? 'New purchase order' : `PO #${order?.number ?? ''}`;
  const open = order && (order.status === 'draft' || order.status === 'ordered');

  return (
    <div className="page">
      <Link to="/purchase-orders" className="back-link inline-icon">
        <ArrowLeft size={16} aria-hidden /> All purchase orders
      </Link>
      <PageHeader
        title={title}
        action={
          <div className="button-row">
            {status ? <Badge tone={status.tone}>{status.label}</Badge> : null}
            {!isNew ? (
              <Button variant="secondary" onClick={() => navigate(`/purchase-orders/${routeId}/print`)}>
                <Printer size={16} aria-hidden /> Print
              </Button>
            ) : null}
            {editable ? (
              <Button onClick={save} disabled={lines.length === 0 || busy}>
                {busy ? 'Saving…' : isNew ? 'Create' : 'Save'}
              </Button>
            ) : null}
          </div>
        }
      />
      <div className="po-layout">
        <div className="po-main stack">
          {editable ? (
            <div className="po-search">
              <div className="search-box">
                <Search size={16} className="search-box-icon" aria-hidden />
                <Input
                  aria-label="Search products to order"
                  placeholder="Search products to order…"
                  value={search}
                  onChange={(e) => setSearch(e.target.value)}
                />
              </div>
              {search !== '' && results.length > 0 ? (
                <ul className="po-results" role="listbox" aria-label="Products">
                  {results.map((p) => (
                    <li key={p.id}>
                      <button type="button" role="option" aria-selected={false} className="po-result" onClick={() => addProduct(p)}>
                        <span className="truncate">{p.name}</span>
                        <span className="muted small nowrap">cost {money(p.cost)}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              ) : null}
            </div>
          ) : null}
          <Card>
            <CardContent>
              {lines.length === 0 ? (
                <p className="muted">No items yet.</p>
              ) : (
                <div className="table-scroll">
                  <table className="data-table po-lines">
                    <thead>
                      <tr>
                        <th>Item</th>
                        <th className="center-cell">Qty</th>
                        {!editable ? <th className="center-cell">Received</th> : null}
                        {receiving ? <th className="center-cell">Receive now</th> : null}
                        <th className="num">Unit cost</th>
                        <th className="num">Total</th>
                        {editable ? <th aria-label="Remove" /> : null}
                      </tr>
                    </thead>
                    <tbody>
                      {lines.map((l) => {
                        const left = outstandingOf(l);
                        return (
                          <tr key={l.key}>
                            <td>
                              {editable ? (
                                <Input
                                  aria-label="Item"
                                  value={l.description}
                                  onChange={(e) => changeLine(l.key, { description: e.target.value })}
                                />
                              ) : (
                                <span className="break">{l.description}</span>
                              )}
                            </td>
                            <td className="center-cell">
                              {editable ? (
                                <div className="stepper">
                                  <Button
                                    variant="ghost"
                                    size="sm"
                                    aria-label="Decrease quantity"
                                    onClick={() => changeLine(l.key, { qty: Math.max(1, l.qty - 1) })}
                                  >
                                    <Minus size={14} aria-hidden />
                                  </Button>
                                  <span className="stepper-value">{l.qty}</span>
                                  <Button
                                    variant="ghost"
                                    size="sm"
                                    aria-label="Increase quantity"
                                    onClick={() => changeLine(l.key, { qty: l.qty + 1 })}
                                  >
                                    <Plus size={14} aria-hidden />
                                  </Button>
                                </div>
                              ) : (
                                l.qty
                              )}
                            </td>
                            {!editable ? (
                              <td
                                className={cx(
                                  'center-cell nowrap',
                                  l.qty_received >= l.qty ? 'success-text' : l.qty_received > 0 ? 'warning-text' : 'muted',
                                )}
                              >
                                {l.qty_received} / {l.qty}
                              </td>
                            ) : null}
                            {receiving ? (
                              <td className="center-cell">
                                <Input
                                  className="receive-input"
                                  aria-label={`Receive now: ${l.description}`}
                                  type="number"
                                  min={0}
                                  max={left}
                                  step={1}
                                  disabled={l.item_id === null || left <= 0}
                                  value={l.item_id !== null ? (entered[l.item_id] ?? 0) : 0}
                                  onChange={(e) => {
                                    const itemId = l.item_id;
                                    if (itemId === null) return;
                                    const n = clampReceive(e.target.value, l);
                                    setEntered((m) => ({ ...m, [itemId]: n }));
                                  }}
                                />
                              </td>
                            ) : null}
                            <td className="num">
                              {editable ? (
                                <Input
                                  className="cost-input"
                                  aria-label="Unit cost"
                                  type="number"
                                  step={0.01}
                                  value={l.unit_cost}
                                  onChange={(e) => changeLine(l.key, { unit_cost: Number(e.target.value) || 0 })}
                                />
                              ) : (
                                money(l.unit_cost)
                              )}
                            </td>
                            <td className="num">{money(l.qty * l.unit_cost)}</td>
                            {editable ? (
                              <td>
                                <Button
                                  variant="ghost"
                                  size="sm"
                                  aria-label="Remove"
                                  onClick={() => setLines((ls) => ls.filter((x) => x.key !== l.key))}
                                >
                                  <Trash2 size={16} aria-hidden />
                                </Button>
                              </td>
                            ) : null}
                          </tr>
                        );
                      })}
                    </tbody>
                  </table>
                </div>
              )}
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>Notes</CardTitle>
            </CardHeader>
            <CardContent>
              {editable ? (
                <Textarea
                  aria-label="Notes"
                  placeholder="Notes for the supplier…"
                  value={form.note}
                  onChange={(e) => setForm((f) => ({ ...f, note: e.target.value }))}
                />
              ) : (
                <p className="pre-line break">{order?.note || '—'}</p>
              )}
            </CardContent>
          </Card>
        </div>
        <div className="po-side stack">
          <Card>
            <CardContent className="stack">
              <div className="field">
                <Label htmlFor={`${fieldId}-supplier`}>Supplier</Label>
                <SupplierSelect
                  id={`${fieldId}-supplier`}
                  suppliers={suppliers}
                  disabled={!editable}
                  value={form.supplier_id}
                  linked={order ? { id: order.supplier_id, name: order.supplier_name } : null}
                  onChange={(supplier_id) => setForm((f) => ({ ...f, supplier_id }))}
                />
                {suppliers.length === 0 ? <p className="muted small">Add suppliers in Inventory → Suppliers.</p> : null}
              </div>
              <div className="field">
                <Label htmlFor={`${fieldId}-expected`}>Expected date</Label>
                <Input
                  id={`${fieldId}-expected`}
                  type="date"
                  disabled={!editable}
                  value={form.expected_at}
                  onChange={(e) => setForm((f) => ({ ...f, expected_at: e.target.value }))}
                />
              </div>
              <div className="po-total">
                <span>Total</span>
                <span className="strong">{money(total)}</span>
              </div>
            </CardContent>
          </Card>
          {order ? (
            <Card>
              <CardContent className="stack">
                {order.status === 'draft' ? (
                  <Button
                    variant="secondary"
                    disabled={busy}
                    onClick={() => act(() => api.setPurchaseOrderStatus(id, 'ordered'))}
                  >
                    <Send size={16} aria-hidden /> Mark as ordered
                  </Button>
                ) : null}
                {open && outstanding > 0 && !receiving ? (
                  <>
                    <Button disabled={busy} onClick={() => act(() => api.receivePurchaseOrder(id, employeeId))}>
                      Receive all remaining
                    </Button>
                    <Button
                      variant="secondary"
                      disabled={busy}
                      onClick={() => {
                        setEntered(presetReceive(lines));
                        setReceiving(true);
                      }}
                    >
                      Receive some…
                    </Button>
                  </>
                ) : null}
                {receiving ? (
                  <>
                    <p className="small">Enter the quantity arrived for each line, then confirm.</p>
                    <Button disabled={busy} onClick={confirmReceived}>
                      Confirm received
                    </Button>
                    <Button variant="ghost" onClick={() => setReceiving(false)}>
                      Cancel
                    </Button>
                  </>
                ) : null}
                {order.status === 'received' && order.received_at ? (
                  <p className="success-text small">Received — stock updated.</p>
                ) : null}
                {order.status === 'ordered' && partlyReceived && outstanding > 0 && !receiving ? (
                  <p className="warning-text small">
                    Partially received — {outstanding} item(s) still outstanding.
                  </p>
                ) : null}
                {open ? (
                  <Button variant="secondary" disabled={busy} onClick={() => act(() => api.cancelPurchaseOrder(id))}>
                    <Ban size={16} aria-hidden /> Cancel order
                  </Button>
                ) : null}
                {order.status !== 'received' && canDoAction(currentUser, 'delete') ? (
                  <Button
                    variant="ghost"
                    className="danger"
                    disabled={busy}
                    onClick={() =>
                      void run(async () => {
                        await api.deletePurchaseOrder(id);
                        navigate('/purchase-orders');
                      })
                    }
                  >
                    <Trash2 size={16} aria-hidden /> Delete
                  </Button>
                ) : null}
              </CardContent>
            </Card>
          ) : null}
        </div>
      </div>
    </div>
  );
}
