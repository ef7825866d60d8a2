import { Code128Barcode } from '../../components/Code128Barcode';
import { formatMoney } from '../../lib/format';
import { productBarcodeText } from '../print/labelSizes';
import './inventory.css';

export interface ProductForLabel {
  id: number;
  name: string;
  price: number;
  barcode: string | null;
  sku: string | null;
}

/** The characters of a code that the label's barcode cannot carry (printable ASCII only), once each. */
export function unencodable(code: string): string[] {
  return [...new Set([...code].filter((ch) => {
    const c = ch.codePointAt(0) ?? 0;
    return c < 32 || c > 126;
  }))];
}

/** The warning above the labels when the code cannot be drawn as bars; nothing when it can. */
export function ProductLabelNotice({ product }: { product: ProductForLabel }) {
  const bad = unencodable(productBarcodeText(product));
  if (bad.length === 0) return null;
  return (
    <p className="label-warning no-print" role="alert">
      No barcode: the code “{productBarcodeText(product)}” holds {bad.map((ch) => `“${ch}”`).join(' ')}, which a barcode
      can’t carry. Edit the product’s barcode or SKU to use plain letters, digits and symbols.
    </p>
  );
}

/** One product label: name, price, bars and the code beneath them. */
export function ProductLabel({ product, symbol }: { product: ProductForLabel; symbol: string }) {
  const code = productBarcodeText(product);
  // Bars that silently leave characters out would scan as another code than the one printed.
  const drawable = unencodable(code).length === 0;
  return (
    <>
      <div className="lbl-customer lbl-product">{product.name}</div>
      <div className="lbl-price">{formatMoney(product.price, symbol)}</div>
      {drawable ? <Code128Barcode value={code} height={30} moduleWidth={1.4} className="lbl-barcode" /> : null}
      <div className="lbl-code">{code}</div>
    </>
  );
}
