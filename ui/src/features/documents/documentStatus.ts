import type { Tone } from '../../components/Badge';
import type { DocKind } from '../../lib/salesRecords';

const STATUS: Record<string, [string, Tone]> = {
  draft: ['Draft', 'neutral'],
  sent: ['Sent', 'primary'],
  accepted: ['Accepted', 'success'],
  declined: ['Declined', 'danger'],
  converted: ['Converted', 'primary'],
  expired: ['Expired', 'warning'],
  partial: ['Part-paid', 'warning'],
  paid: ['Paid', 'success'],
  void: ['Void', 'danger'],
};

export function documentStatus(key: string): { label: string; tone: Tone } {
  const known = Object.prototype.hasOwnProperty.call(STATUS, key) ? STATUS[key] : null;
  return known ? { label: known[0], tone: known[1] } : { label: key, tone: 'neutral' };
}

export const STATUS_FILTERS: Record<DocKind, string[]> = {
  quote: ['all', 'draft', 'sent', 'accepted', 'converted'],
  invoice: ['all', 'draft', 'sent', 'partial', 'paid'],
};

export const filterLabel = (key: string): string => (key === 'all' ? 'All' : documentStatus(key).label);

export const kindWord = (kind: DocKind): string => (kind === 'quote' ? 'Quote' : 'Invoice');
export const kindRoute = (kind: DocKind): string => (kind === 'quote' ? '/quotes' : '/invoices');
