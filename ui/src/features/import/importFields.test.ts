import { describe, expect, it } from 'vitest';
import { buildRows, guessMapping, KINDS, missingRequired, normaliseHeading, numberChecks, numberNeedsCheck, toNumber } from './importFields';

describe('headings', () => {
  it.each([
    ['E-mail', 'email'],
    ['e mail', 'email'],
    ['EMAIL', 'email'],
    ['Stock Qty', 'stockqty'],
    [' Phone ', 'phone'],
    ['Téléphone', 'tlphone'],
  ])('%j normalises to %j', (text, want) => expect(normaliseHeading(text)).toBe(want));

  const guesses: Array<[string, keyof typeof KINDS, string[], Record<string, string>]> = [
    ['customer headings by their aliases', 'customers', ['Customer Name', 'Mobile', 'E-mail', 'Street'],
      { name: 'Customer Name', phone: 'Mobile', email: 'E-mail', address: 'Street', notes: '' }],
    ['Price and Cost in a product file', 'products', ['Item', 'Price', 'Cost', 'Qty on hand', 'Stock Qty'],
      { name: 'Item', sku: '', barcode: '', description: '', price: 'Price', cost: 'Cost', stock_qty: 'Stock Qty', reorder_level: '', kind: '' }],
    ['Email and Phone in a device file go to the customer', 'devices', ['Owner', 'Email', 'Phone', 'Device', 'S/N'],
      { customer_name: 'Owner', customer_email: 'Email', customer_phone: 'Phone', name: 'Device', asset_type: '', serial: 'S/N', imei: '', brand: '', model: '', notes: '' }],
    ['the first of two headings that normalise alike', 'suppliers', ['Vendor', 'Phone', 'phone '],
      { name: 'Vendor', phone: 'Phone', email: '', notes: '' }],
  ];
  it.each(guesses)('%s', (_name, kind, headings, want) => {
    expect(guessMapping(KINDS[kind].fields, headings)).toEqual(want);
  });

  it('names the first required field without a column', () => {
    const fields = KINDS.devices.fields;
    expect(missingRequired(fields, guessMapping(fields, ['Owner']))?.label).toBe('Device');
    expect(missingRequired(fields, guessMapping(fields, ['Owner', 'Device']))).toBeNull();
  });
});

describe('number cells', () => {
  const cases: Array<[unknown, number | null, boolean]> = [
    ['$1,299.00', 1299, false],
    ['12 pcs', 12, false],
    ['-3', -3, false],
    ['.5', 0.5, false],
    ['(5)', 5, true],
    ['12-15', 12, true],
    ['1.234,5', 1.2345, true],
    ['€ 12,50', 1250, true],
    ['1.234.567', 1.234, true],
    ['n/a', null, false],
    ['-', null, false],
    ['.', null, false],
    ['', null, false],
    [undefined, null, false],
  ];
  it.each(cases)('%j reads %j (check: %s)', (text, value, check) => {
    expect(toNumber(text)).toBe(value);
    expect(numberNeedsCheck(text)).toBe(check);
  });
});

describe('rows to send', () => {
  const fields = KINDS.products.fields;
  const mapping = guessMapping(fields, ['Name', 'Price', 'SKU', 'Notes']);
  const rows = [
    { Name: '  Screen  ', Price: '€ 12,50', SKU: ' ', Notes: 'x' },
    { Name: '', Price: 'n/a', SKU: 'A-1' },
    { Price: '5' }, // a short row
  ];

  it('converts mapped cells, leaves skipped fields out and always sends the name as text', () => {
    expect(buildRows(fields, mapping, rows)).toEqual([
      { name: 'Screen', price: 1250, sku: null },
      { name: '', price: null, sku: 'A-1' },
      { name: '', price: 5, sku: null },
    ]);
  });

  it('flags every number that may be misread, in every row, before the import', () => {
    expect(numberChecks(fields, mapping, rows)).toEqual([{ row: 1, label: 'Sell price', text: '€ 12,50', value: 1250 }]);
    expect(numberChecks(fields, { ...mapping, price: '' }, rows)).toEqual([]);
  });
});
