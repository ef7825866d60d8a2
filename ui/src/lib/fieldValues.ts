import type { AssetType, FieldDef, FieldValues } from './records';

// An item's field values are shown with the definitions of its item type. A value is shown in the
// clear only when its definition is known for sure and is not sensitive: a type since deactivated,
// two types sharing the label, or a field since removed could otherwise reveal a passcode.

export const MASK = '••••';

export const FIELD_TYPE_LABELS: ReadonlyArray<readonly [string, string]> = [
  ['text', 'Text'],
  ['number', 'Number'],
  ['date', 'Date'],
  ['select', 'Dropdown'],
  ['sensitive', 'Sensitive (hidden on screen)'],
];

export const fieldTypeLabel = (type: string): string => FIELD_TYPE_LABELS.find(([t]) => t === type)?.[1] ?? type;

/** The definitions of the item's type: by its id when known, else by a label that only one active type has. */
export function definitionsFor(
  types: readonly AssetType[],
  typeId: number | null | undefined,
  label: string | null | undefined,
): FieldDef[] | null {
  if (typeId !== null && typeId !== undefined) return types.find((t) => t.id === typeId)?.fields ?? null;
  if (!label) return null;
  const matching = types.filter((t) => t.label === label);
  return matching.length === 1 ? matching[0].fields : null;
}

export interface FieldRow {
  key: string;
  label: string;
  value: string;
}

/** The filled values in their stored order, labelled by their definition (else the key), masked unless surely plain. */
export function fieldRows(fields: readonly FieldDef[] | null | undefined, values: FieldValues | null | undefined): FieldRow[] {
  if (!values || typeof values !== 'object' || Array.isArray(values)) return [];
  const rows: FieldRow[] = [];
  for (const [key, raw] of Object.entries(values)) {
    if (raw === null || raw === undefined || raw === '') continue;
    const def = fields?.find((f) => f.key === key);
    const plain = def !== undefined && def.field_type !== 'sensitive';
    const text = typeof raw === 'string' ? raw : typeof raw === 'object' ? JSON.stringify(raw) : String(raw);
    rows.push({ key, label: def?.label ?? key, value: plain ? text : MASK });
  }
  return rows;
}

/** The field definitions of a repair's item, or null when they cannot be told for sure. */
export async function ticketFieldDefs(
  ticket: { asset_id: number | null; asset_type_label: string | null },
  listTypes: () => Promise<AssetType[]>,
  getAsset: (id: number) => Promise<{ asset_type_id: number | null } | null>,
): Promise<FieldDef[] | null> {
  if (ticket.asset_id === null && !ticket.asset_type_label) return null;
  const [types, asset] = await Promise.all([
    listTypes().catch(() => [] as AssetType[]),
    ticket.asset_id === null ? Promise.resolve(null) : getAsset(ticket.asset_id).catch(() => null),
  ]);
  // Without the item itself (no access to customers) only a label that one type alone has will do.
  return definitionsFor(types, asset ? (asset.asset_type_id ?? null) : undefined, ticket.asset_type_label);
}
