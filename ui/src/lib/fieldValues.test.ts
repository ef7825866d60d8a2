import { describe, expect, it } from 'vitest';
import { definitionsFor, fieldRows, MASK, ticketFieldDefs } from './fieldValues';
import type { AssetType, FieldDef } from './records';

const def = (key: string, label: string, field_type = 'text'): FieldDef => ({ key, label, field_type, options: null, required: false });
const laptop: AssetType = { id: 1, key: 'laptop', label: 'Laptop', fields: [def('serial', 'Serial'), def('passcode', 'Passcode', 'sensitive')] };

describe('item field values', () => {
  it('labels by definition, hides sensitive and undefined values, skips empty ones, keeps stored order', () => {
    const rows = fieldRows(laptop.fields, { serial: '', passcode: '1234', colour: 'red', notes: null, size: 13 });
    expect(rows).toEqual([
      { key: 'passcode', label: 'Passcode', value: MASK },
      { key: 'colour', label: 'colour', value: MASK },
      { key: 'size', label: 'size', value: MASK },
    ]);
    expect(fieldRows(laptop.fields, { serial: 'SN-1' })).toEqual([{ key: 'serial', label: 'Serial', value: 'SN-1' }]);
  });

  it('masks every value when the definitions are not known', () => {
    expect(fieldRows(null, { serial: 'SN-1' })).toEqual([{ key: 'serial', label: 'serial', value: MASK }]);
    expect(fieldRows(laptop.fields, null)).toEqual([]);
  });

  const twin: AssetType = { ...laptop, id: 2, fields: [def('passcode', 'Passcode')] };
  const lookups = [
    { what: 'the type by id', types: [laptop, twin], id: 2, label: 'Laptop', want: twin.fields },
    { what: 'an inactive type (absent from the list)', types: [twin], id: 1, label: 'Laptop', want: null },
    { what: 'a label that two types share', types: [laptop, twin], id: undefined, label: 'Laptop', want: null },
    { what: 'a label that one type has', types: [laptop], id: undefined, label: 'Laptop', want: laptop.fields },
    { what: 'no label', types: [laptop], id: undefined, label: null, want: null },
  ];
  it.each(lookups)('finds definitions by $what', ({ types, id, label, want }) => expect(definitionsFor(types, id, label)).toEqual(want));

  it('falls back to a unique label when the item cannot be read', async () => {
    const defs = await ticketFieldDefs(
      { asset_id: 5, asset_type_label: 'Laptop' },
      async () => [laptop],
      async () => {
        throw new Error("You don't have access to customers.");
      },
    );
    expect(defs).toEqual(laptop.fields);
  });
});
