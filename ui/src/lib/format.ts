// Display text for stored numbers. Digits are grouped by the web view's language, not by the
// shop's locale setting.

export function formatMoney(amount: number, symbol = '$'): string {
  const digits = Math.abs(amount).toLocaleString(undefined, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  return `${amount < 0 ? '-' : ''}${symbol}${digits}`;
}

export function formatPercent(fraction: number): string {
  const pct = fraction * 100;
  if (Number.isInteger(pct)) return `${pct}%`;
  return `${Number(pct.toFixed(2))}%`;
}
