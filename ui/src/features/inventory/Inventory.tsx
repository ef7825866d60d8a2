import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router-dom';
import Archive from 'lucide-react/icons/archive';
import ArchiveRestore from 'lucide-react/icons/archive-restore';
import Package from 'lucide-react/icons/package';
import PackagePlus from 'lucide-react/icons/package-plus';
import Pencil from 'lucide-react/icons/pencil';
import Plus from 'lucide-react/icons/plus';
import Tag from 'lucide-react/icons/tag';
import { useApp } from '../../app/provider';
import { Badge } from '../../components/Badge';
import { Button } from '../../components/Button';
import { Card } from '../../components/Card';
import { Select } from '../../components/fields';
import { PageHeader } from '../../components/PageHeader';
import { SearchInput } from '../../components/SearchInput';
import { api } from '../../lib/api';
import { confirm } from '../../lib/confirm';
import { cx } from '../../lib/cx';
import { formatMoney } from '../../lib/format';
import { toast } from '../../lib/toast';
import { KIND_LABELS, tracksStock, type Product } from './inventory';
import { ProductFormModal } from './ProductFormModal';
import { StockModal } from './StockModal';
import { EmptyCard } from './StockPieces';
import { SuppliersModal } from './SuppliersModal';
import './inventory.css';

const LIST_DELAY_MS = 200;
const FIRST_ROWS = 40;

export function Inventory() {
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const { settings } = useApp();
  const [query, setQuery] = useState(() => params.get('q') ?? '');
  const [lowOnly, setLowOnly] = useState(false);
  const [archived, setArchived] = useState(false);
  const [category, setCategory] = useState<string | null>(null);
  const [categories, setCategories] = useState<string[]>([]);
  const [rows, setRows] = useState<Product[]>([]);
  // A long list shows its first screenful at once and the rest a frame later, so the rows in view
  // do not wait for hundreds below them.
  const [shown, setShown] = useState(FIRST_ROWS);
  const [loading, setLoading] = useState(true);
  // The product of the open form: undefined while closed, null for a new product.
  const [editing, setEditing] = useState<Product | null | undefined>(undefined);
  const [stockOf, setStockOf] = useState<Product | null>(null);
  const [suppliersOpen, setSuppliersOpen] = useState(false);
  const [reloads, setReloads] = useState(0);
  const latest = useRef(0);
  const lastFilters = useRef<string | null>(null);

  const reload = useCallback(() => setReloads((n) => n + 1), []);

  useEffect(() => {
    // Typing and filter changes wait for a pause; opening the page and a reload after a change
    // of the catalogue ask at once.
    const filters = JSON.stringify([query, lowOnly, archived, category]);
    const delay = lastFilters.current === null || lastFilters.current === filters ? 0 : LIST_DELAY_MS;
    lastFilters.current = filters;
    const timer = setTimeout(() => {
      const ticket = ++latest.current;
      setLoading(true);
      api
        .listProducts<Product[]>(query, lowOnly, archived, category)
        .then(
          (list) => {
            if (ticket !== latest.current) return;
            setShown(FIRST_ROWS);
            setRows(list);
            api.listProductCategories().then(setCategories, () => undefined);
          },
          () => undefined, // the rows shown before stay
        )
        .finally(() => ticket === latest.current && setLoading(false));
    }, delay);
    return () => clearTimeout(timer);
  }, [query, lowOnly, archived, category, reloads]);

  useEffect(() => {
    api.listProductCategories().then(setCategories, () => undefined);
  }, []);

  useEffect(() => {
    if (loading || shown >= rows.length) return;
    const timer = setTimeout(() => setShown(rows.length), 50);
    return () => clearTimeout(timer);
  }, [loading, shown, rows]);

  async function toggleArchived(p: Product) {
    if (!p.archived) {
      const yes = await confirm({
        title: `Archive “${p.name}”?`,
        message:
          'It will be hidden from the catalogue and the Point of Sale. Past sales keep it. You can restore it any time from “Show archived”.',
        confirmText: 'Archive',
        danger: true,
      });
      if (!yes) return;
    }
    try {
      await api.setProductArchived(p.id, !p.archived);
      toast.success(p.archived ? 'Product restored' : 'Product archived');
      reload();
    } catch (e) {
      toast.error(String(e));
    }
  }

  const newProduct = () => setEditing(null);
  const filtered = query !== '' || lowOnly;

  return (
    <div className="page">
      <PageHeader
        title="Inventory"
        action={
          <div className="button-row">
            <Button variant="secondary" onClick={() => navigate('/purchase-orders')}>
              Purchase orders
            </Button>
            <Button variant="secondary" onClick={() => setSuppliersOpen(true)}>
              Suppliers
            </Button>
            <Button onClick={newProduct}>
              <Plus size={18} aria-hidden /> New product
            </Button>
          </div>
        }
      />
      <div className="filter-bar">
        <SearchInput
          className="grow filter-search"
          label="Search products"
          placeholder="Search by name, SKU, or barcode…"
          value={query}
          onChange={setQuery}
        />
        <button
          type="button"
          aria-pressed={lowOnly}
          className={cx('chip', lowOnly && 'chip-warning')}
          onClick={() => setLowOnly((on) => !on)}
        >
          Low stock only
        </button>
        <button
          type="button"
          aria-pressed={archived}
          className={cx('chip', archived && 'is-selected')}
          onClick={() => setArchived((on) => !on)}
        >
          Show archived
        </button>
        {categories.length > 0 ? (
          <Select
            className="category-select"
            aria-label="Filter by category"
            value={category ?? ''}
            onChange={(e) => setCategory(e.target.value === '' ? null : e.target.value)}
          >
            <option value="">All categories</option>
            {categories.map((c) => (
              <option key={c} value={c}>
                {c}
              </option>
            ))}
          </Select>
        ) : null}
      </div>
      {loading ? (
        <p className="muted">Loading…</p>
      ) : rows.length === 0 ? (
        <EmptyCard icon={Package} title={filtered ? 'No matching products' : 'No products yet'}>
          {filtered ? null : (
            <Button onClick={newProduct}>
              <Plus size={18} aria-hidden /> Add your first product
            </Button>
          )}
        </EmptyCard>
      ) : (
        <Card className="table-card">
          <table className="data-table product-table">
            <thead>
              <tr>
                <th>Name</th>
                <th>Type</th>
                <th className="num">Price</th>
                <th className="num">Stock</th>
                <th>Supplier</th>
                <th aria-label="Actions" />
              </tr>
            </thead>
            <tbody>
              {rows.slice(0, shown).map((p) => (
                <tr key={p.id} className={cx(p.archived && 'is-archived')}>
                  <td>
                    <span className="strong-medium">{p.name}</span>
                    {p.archived ? (
                      <Badge tone="neutral" className="badge-gap">
                        Archived
                      </Badge>
                    ) : null}
                    {p.sku ? <div className="muted small">{p.sku}</div> : null}
                  </td>
                  <td>{KIND_LABELS[p.kind] ?? p.kind}</td>
                  <td className="num">{formatMoney(p.price, settings.currency_symbol)}</td>
                  <td className="num nowrap">
                    {tracksStock(p) ? (
                      <>
                        {p.stock_qty}
                        {p.low_stock ? (
                          <Badge tone="warning" className="badge-gap">
                            Low
                          </Badge>
                        ) : null}
                      </>
                    ) : (
                      <span className="muted">—</span>
                    )}
                  </td>
                  <td>{p.supplier_name ?? '—'}</td>
                  <td>
                    <div className="row-actions">
                      {tracksStock(p) ? (
                        <Button variant="ghost" size="sm" aria-label="Adjust stock" onClick={() => setStockOf(p)}>
                          <PackagePlus size={16} aria-hidden />
                        </Button>
                      ) : null}
                      {p.kind !== 'service' ? (
                        <Button
                          variant="ghost"
                          size="sm"
                          aria-label="Print label"
                          title="Print barcode label"
                          onClick={() => navigate(`/labels?type=product&id=${p.id}`)}
                        >
                          <Tag size={16} aria-hidden />
                        </Button>
                      ) : null}
                      <Button variant="ghost" size="sm" aria-label="Edit" onClick={() => setEditing(p)}>
                        <Pencil size={16} aria-hidden />
                      </Button>
                      <Button
                        variant="ghost"
                        size="sm"
                        aria-label={p.archived ? 'Restore' : 'Archive'}
                        title={p.archived ? 'Restore product' : 'Archive product'}
                        onClick={() => void toggleArchived(p)}
                      >
                        {p.archived ? <ArchiveRestore size={16} aria-hidden /> : <Archive size={16} aria-hidden />}
                      </Button>
                    </div>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </Card>
      )}
      {editing !== undefined ? (
        <ProductFormModal
          product={editing}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            reload();
          }}
        />
      ) : null}
      {stockOf ? (
        <StockModal
          product={stockOf}
          onClose={() => setStockOf(null)}
          onSaved={() => {
            setStockOf(null);
            reload();
          }}
        />
      ) : null}
      <SuppliersModal open={suppliersOpen} onClose={() => setSuppliersOpen(false)} />
    </div>
  );
}
