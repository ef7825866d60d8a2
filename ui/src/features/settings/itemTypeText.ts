import type { Terms } from '../../lib/terms';

/** "3 fields", or "1 field · used by 1 device". */
export function typeSummary(fieldCount: number, inUse: number, terms: Pick<Terms, 'item' | 'items'>): string {
  const fields = `${fieldCount} field${fieldCount === 1 ? '' : 's'}`;
  return inUse > 0 ? `${fields} · used by ${inUse} ${inUse === 1 ? terms.item : terms.items}` : fields;
}

/** The dropdown's choices: one per line, trimmed, empty lines dropped. */
export const choiceLines = (text: string): string[] =>
  text
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter((l) => l !== '');
