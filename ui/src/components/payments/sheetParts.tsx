import type { ReactNode } from 'react';

// The printed lines and totals of a receipt, a quote and an invoice.

interface PrintedLine {
  description: string;
  qty: number;
  unit_price: number;
  line_total: number;
}

export function SheetLines({ items, first, money }: { items: PrintedLine[]; first: string; money: (v: number) => string }) {
  return (
    <table className="sheet-table">
      <thead>
        <tr>
          <th>{first}</th>
          <th className="centre">Qty</th>
          <th className="num">Price</th>
          <th className="num">Total</th>
        </tr>
      </thead>
      <tbody>
        {items.map((item, i) => (
          <tr key={i}>
            <td>{item.description}</td>
            <td className="centre">{item.qty}</td>
            <td className="num">{money(item.unit_price)}</td>
            <td className="num">{money(item.line_total)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function SheetRow({ label, children, className }: { label: ReactNode; children: ReactNode; className?: string }) {
  return (
    <div className={className ? `sheet-total-row ${className}` : 'sheet-total-row'}>
      <span>{label}</span>
      <span>{children}</span>
    </div>
  );
}

/** Subtotal, a discount only when there is one, the tax under the shop's label, and the total. */
export function SheetFigures({
  figures,
  taxLabel,
  money,
}: {
  figures: { subtotal: number; discount: number; tax: number; total: number };
  taxLabel: string;
  money: (v: number) => string;
}) {
  return (
    <>
      <SheetRow label="Subtotal">{money(figures.subtotal)}</SheetRow>
      {figures.discount > 0 ? <SheetRow label="Discount">-{money(figures.discount)}</SheetRow> : null}
      <SheetRow label={taxLabel}>{money(figures.tax)}</SheetRow>
      <SheetRow label="Total" className="sheet-grand">
        {money(figures.total)}
      </SheetRow>
    </>
  );
}
