export interface LabelSize {
  key: string;
  width: string;
  height: string;
  caption: string;
}

export const LABEL_SIZES: readonly LabelSize[] = [
  { key: '2.25x1.25', width: '2.25in', height: '1.25in', caption: '2.25" × 1.25" (thermal)' },
  { key: '62x40', width: '62mm', height: '40mm', caption: '62 × 40 mm (Brother roll)' },
  { key: '50x25', width: '50mm', height: '25mm', caption: '50 × 25 mm (small)' },
];

export const labelSize = (key: string): LabelSize => LABEL_SIZES.find((s) => s.key === key) ?? LABEL_SIZES[0];

/** Copies typed: at least one; no number is one. */
export function copiesFrom(text: string): number {
  const n = Math.floor(Number(text));
  return text.trim() !== '' && Number.isFinite(n) ? Math.max(1, n) : 1;
}

/** The label page's print rules: each label its own page of exactly the label's size. */
export const labelCss = (s: LabelSize): string => `
@media print {
  .no-print { display: none !important; }
  html, body { background: #fff !important; margin: 0 !important; }
  .label-sheet { border: 0 !important; margin: 0 !important; }
}
@page { size: ${s.width} ${s.height}; margin: 0; }
.label-box { width: ${s.width}; height: ${s.height}; }
`;

export const productBarcodeText = (p: { id: number; barcode: string | null; sku: string | null }): string =>
  p.barcode || p.sku || `P${p.id}`;
