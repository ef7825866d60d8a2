import { afterEach, describe, expect, it } from 'vitest';
import { act, createElement } from 'react';
import { AppProvider } from '../../app/provider';
import { byRole, cleanup, click, defaultSettings, fakeBridge, render, settle, type } from '../../test/dom';
import { numberFrom, productForm, productInput, stockChange, stockNote, type Product, type StockMode } from './inventory';
import { unencodable } from './ProductLabel';
import { StockModal } from './StockModal';

afterEach(cleanup);

const product = (over: Partial<Product> = {}): Product => ({
  id: 5,
  sku: null,
  barcode: null,
  name: 'Screen',
  description: null,
  kind: 'part',
  cost: 10,
  price: 30,
  taxable: true,
  track_stock: true,
  stock_qty: 3,
  reorder_level: 0,
  supplier_id: null,
  supplier_name: null,
  low_stock: false,
  archived: false,
  category: null,
  ...over,
});

describe('stock dialog', () => {
  it.each<[StockMode, number, number, number, string]>([
    ['add', 5, 3, 5, 'receive'],
    ['remove', 2, 3, -2, 'adjust'],
    ['set', 10, 3, 7, 'stocktake'],
    ['set', 3, 3, 0, 'stocktake'],
    ['set', 0, 4, -4, 'stocktake'],
    ['add', -1, 3, -1, 'receive'],
  ])('%s %s on stock %s sends delta %s, reason %s', (mode, q, stock, delta, reason) =>
    expect(stockChange(mode, q, stock)).toEqual({ delta, reason }),
  );

  it.each([
    ['', null],
    ['   ', null],
    [' PO #12 ', 'PO #12'],
  ])('note %j is sent as %j', (typed, sent) => expect(stockNote(typed)).toBe(sent));

  it('counts from the stock on the shelf at saving, not the stock the list showed', async () => {
    let stock = 8; // the list read 3; a receipt since then brought it to 8
    const calls = fakeBridge((command, args) => {
      if (command === 'app_bootstrap') return { settings: defaultSettings(), employee_count: 1, app_version: '1' };
      if (command === 'adjust_stock') return (stock += args.delta as number);
      return null;
    });
    let saved = false;
    await render(
      createElement(AppProvider, null, createElement(StockModal, { product: product({ stock_qty: 3 }), onClose: () => undefined, onSaved: () => (saved = true) })),
    );
    await settle();
    const mode = document.querySelector('select') as HTMLSelectElement;
    await act(async () => {
      mode.value = 'set';
      mode.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await type(document.querySelector('input[type="number"]') as HTMLInputElement, '10');
    await click(byRole('button', 'Apply'));
    await settle();
    const moves = calls.filter((c) => c.command === 'adjust_stock').map((c) => [c.args.delta, c.args.reason]);
    expect(moves).toEqual([
      [0, 'stocktake'],
      [2, 'stocktake'],
    ]);
    expect(stock).toBe(10);
    expect(saved).toBe(true);
  });
});

describe('product form', () => {
  it.each([
    ['service', true, false],
    ['service', false, false],
    ['part', true, true],
    ['product', false, false],
  ])('kind %s with the box %s sends track_stock %s', (kind, ticked, sent) =>
    expect(productInput({ ...productForm(), kind, track_stock: ticked }).track_stock).toBe(sent),
  );

  it('starts a new product with the defaults and shows null texts as empty fields', () => {
    expect(productForm()).toMatchObject({ kind: 'product', taxable: true, track_stock: true, stock_qty: 0, supplier_id: null, sku: '' });
    expect(productForm(product({ sku: null, category: 'Screens' }))).toMatchObject({ sku: '', category: 'Screens', stock_qty: 3 });
  });

  it('keeps the name as typed', () => expect(productInput({ ...productForm(), name: '  Cable' }).name).toBe('  Cable'));

  it.each([
    ['', 0],
    ['2.5', 2.5],
    ['-3', -3],
    ['abc', 0],
  ])('number field %j holds %s', (typed, value) => expect(numberFrom(typed)).toBe(value));
});

describe('product label code', () => {
  it.each([
    ['P42', []],
    ['AB-12 x~', []],
    ['Café', ['é']],
    ['A\tB–C', ['\t', '–']],
  ])('%j cannot carry %j', (code, bad) => expect(unencodable(code)).toEqual(bad));
});
