import { useEffect, useState, type ReactNode } from 'react';
import Minus from 'lucide-react/icons/minus';
import Plus from 'lucide-react/icons/plus';
import { useApp } from '../../app/provider';
import { api } from '../../lib/api';
import { formatMoney } from '../../lib/format';
import type { LineInput, LineSuggestion, Product } from '../../lib/salesRecords';
import { Button } from '../Button';
import { Input, Select } from '../fields';
import { SearchInput } from '../SearchInput';
import { LineSuggestInput, SuggestRow } from './LineSuggestInput';

// Pieces that the sale, document and template editors share for their lines and figures.

/** The products matching the text, 150 ms after its last change; a failure keeps the old list. */
export function useProductSearch(text: string, limit: number, enabled = true): Product[] {
  const [results, setResults] = useState<Product[]>([]);
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    const timer = setTimeout(() => {
      api.listProducts<Product[]>(text, false, false, null).then(
        (list) => live && setResults(list.slice(0, limit)),
        () => undefined,
      );
    }, 150);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [text, limit, enabled]);
  return results;
}

export const productLine = (p: Product): LineInput => ({
  product_id: p.id,
  description: p.name,
  kind: p.kind,
  qty: 1,
  unit_price: p.price,
  taxable: p.taxable,
});

/** A product search with its drop-down; a pick adds the product and clears the text. */
export function ProductSearchAdd({ limit, onPick }: { limit: number; onPick: (p: Product) => void }) {
  const { settings } = useApp();
  const [text, setText] = useState('');
  const results = useProductSearch(text, limit);
  return (
    <div className="suggest-wrap">
      <SearchInput label="Search products to add" placeholder="Search products to add…" value={text} onChange={setText} />
      {text && results.length > 0 ? (
        <div className="suggest-list" role="listbox">
          {results.map((p) => (
            <SuggestRow
              key={p.id}
              label={p.name}
              price={formatMoney(p.price, settings.currency_symbol)}
              onChoose={() => {
                onPick(p);
                setText('');
              }}
            />
          ))}
        </div>
      ) : null}
    </div>
  );
}

/** A price field that shows empty while the price is 0; anything not a number is 0. */
export function PriceInput({ value, onChange, label = 'Price' }: { value: number; onChange: (v: number) => void; label?: string }) {
  return (
    <Input
      className="price-input"
      type="number"
      step="0.01"
      aria-label={label}
      placeholder="Price"
      value={value === 0 ? '' : value}
      onChange={(e) => onChange(Number(e.target.value) || 0)}
    />
  );
}

/** The free line: a description (with or without earlier lines offered), a price and its add button. */
export function FreeLineRow({
  placeholder,
  buttonLabel,
  kind,
  suggest,
  onAdd,
}: {
  placeholder: string;
  buttonLabel: string;
  kind: string;
  suggest: boolean;
  onAdd: (line: LineInput) => void;
}) {
  const [text, setText] = useState('');
  const [price, setPrice] = useState(0);
  const pick = (s: LineSuggestion) => {
    setText(s.description);
    setPrice(s.unit_price);
  };
  return (
    <div className="add-line-row">
      {suggest ? (
        <LineSuggestInput placeholder={placeholder} value={text} onChange={setText} onPick={pick} />
      ) : (
        <Input className="grow" aria-label={placeholder} placeholder={placeholder} value={text} onChange={(e) => setText(e.target.value)} />
      )}
      <PriceInput value={price} onChange={setPrice} />
      <Button
        variant={suggest ? 'primary' : 'secondary'}
        aria-label={buttonLabel}
        disabled={!text.trim()}
        onClick={() => {
          onAdd({ product_id: null, description: text.trim(), kind, qty: 1, unit_price: price, taxable: true });
          setText('');
          setPrice(0);
        }}
      >
        <Plus size={18} aria-hidden />
      </Button>
    </div>
  );
}

/** Minus, the quantity, plus; the minus stops at 1. */
export function QtyStepper({ qty, onChange, children }: { qty: number; onChange: (qty: number) => void; children?: ReactNode }) {
  return (
    <>
      <Button variant="secondary" size="sm" aria-label="Decrease quantity" onClick={() => onChange(Math.max(1, qty - 1))}>
        <Minus size={14} aria-hidden />
      </Button>
      {children ?? <span className="qty-text">{qty}</span>}
      <Button variant="secondary" size="sm" aria-label="Increase quantity" onClick={() => onChange(qty + 1)}>
        <Plus size={14} aria-hidden />
      </Button>
    </>
  );
}

export type DiscountMode = 'fixed' | 'percent';

/** The discount's mode and value, both locked for an employee who may not give discounts. */
export function DiscountControls({
  mode,
  value,
  allowed,
  onMode,
  onValue,
}: {
  mode: DiscountMode;
  value: number;
  allowed: boolean;
  onMode: (mode: DiscountMode) => void;
  onValue: (value: number) => void;
}) {
  const { settings } = useApp();
  return (
    <span className="discount-controls">
      <Select aria-label="Discount type" value={mode} disabled={!allowed} onChange={(e) => onMode(e.target.value === 'percent' ? 'percent' : 'fixed')}>
        <option value="fixed">{settings.currency_symbol}</option>
        <option value="percent">%</option>
      </Select>
      <Input
        type="number"
        step="0.01"
        aria-label="Discount"
        disabled={!allowed}
        title={allowed ? undefined : "You're not allowed to give discounts."}
        value={value === 0 ? '' : value}
        onChange={(e) => onValue(Number(e.target.value) || 0)}
      />
    </span>
  );
}

/** A label and an amount on one line of a totals block. */
export function TotalRow({ label, children, className }: { label: ReactNode; children: ReactNode; className?: string }) {
  return (
    <div className={className ? `total-row ${className}` : 'total-row'}>
      <span>{label}</span>
      <span>{children}</span>
    </div>
  );
}
