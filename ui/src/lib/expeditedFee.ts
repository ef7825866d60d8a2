import type { ShopSettings } from './types';

// The surcharge line that urgent repairs get on sales and documents.

export const EXPEDITED_LINE_KIND = 'expedited';

type FeeSettings = Pick<ShopSettings, 'expedited_fee_mode' | 'expedited_fee_amount' | 'expedited_fee_label'>;

export const isExpeditedPriority = (priority: string | null | undefined): boolean => priority === 'urgent';

export function expeditedFeeEnabled(settings: FeeSettings): boolean {
  const mode = settings.expedited_fee_mode;
  return (mode === 'flat' || mode === 'percent') && (settings.expedited_fee_amount ?? 0) > 0;
}

export function expeditedFeeAmount(settings: FeeSettings, base: number): number {
  if (!expeditedFeeEnabled(settings)) return 0;
  const amount = settings.expedited_fee_amount;
  const raw = settings.expedited_fee_mode === 'percent' ? (base * amount) / 100 : amount;
  // Math.round takes halves towards positive infinity.
  return Math.round(raw * 100) / 100;
}

export const expeditedFeeLabel = (settings: Pick<ShopSettings, 'expedited_fee_label'>): string =>
  settings.expedited_fee_label || 'Expedited service';
