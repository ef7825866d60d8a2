import { describe, expect, it } from 'vitest';
import { clampReceive, editorTotals, newPO, presetReceive, purchaseOrderStatus, receiveLines, type EditorLine } from './purchaseOrders';

const line = (over: Partial<EditorLine> = {}): EditorLine => ({
  key: 1,
  item_id: 11,
  product_id: 5,
  description: 'Screen',
  qty: 4,
  unit_cost: 2.5,
  qty_received: 0,
  ...over,
});

describe('purchaseOrderStatus', () => {
  it.each([
    ['draft', 'Draft', 'neutral'],
    ['ordered', 'Ordered', 'primary'],
    ['received', 'Received', 'success'],
    ['cancelled', 'Cancelled', 'danger'],
    ['on_hold', 'on_hold', 'neutral'],
  ])('%s reads %s in the %s tone', (key, label, tone) => expect(purchaseOrderStatus(key)).toEqual({ label, tone }));
});

describe('receiving', () => {
  it.each([
    ['9', 4, 0, 4],
    ['-2', 4, 0, 0],
    ['2', 4, 0, 2],
    ['1.5', 4, 1, 1.5],
    ['5', 4, 3, 1],
    ['3', 4, 4, 0],
    ['', 4, 0, 0],
    ['x', 4, 0, 0],
  ])('typing %j on a line of %s with %s received stores %s', (typed, qty, got, stored) =>
    expect(clampReceive(typed, { qty, qty_received: got })).toBe(stored),
  );

  it('books only saved lines with a positive entry, and presets what is outstanding', () => {
    const lines = [
      line({ key: 1, item_id: 11, qty: 4, qty_received: 1 }),
      line({ key: 2, item_id: 12, qty: 2, qty_received: 2 }),
      line({ key: 3, item_id: null, qty: 3 }),
    ];
    const preset = presetReceive(lines);
    expect(preset).toEqual({ 11: 3, 12: 0 });
    expect(receiveLines(lines, preset)).toEqual([{ item_id: 11, qty: 3 }]);
    expect(receiveLines(lines, { 11: 0, 12: 0 })).toEqual([]);
  });

  it('counts unsaved lines in the total and outstanding, and knows a part receipt', () => {
    const totals = editorTotals([line({ qty: 4, unit_cost: 2.5, qty_received: 1 }), line({ item_id: null, qty: 1, unit_cost: 0.005 })]);
    expect(totals).toEqual({ total: 10.005, outstanding: 4, partlyReceived: true });
    expect(editorTotals([line({ qty: 2, qty_received: 3 })]).outstanding).toBe(0);
  });
});

describe('the order sent', () => {
  it('sends a blank note and no date as null, the lines in order', () => {
    const po = newPO({ supplier_id: null, note: '   ', expected_at: '' }, [line(), line({ key: 2, product_id: null, description: 'Glue' })], 7);
    expect(po).toEqual({
      supplier_id: null,
      employee_id: 7,
      note: null,
      expected_at: null,
      items: [
        { product_id: 5, description: 'Screen', qty: 4, unit_cost: 2.5 },
        { product_id: null, description: 'Glue', qty: 4, unit_cost: 2.5 },
      ],
    });
    expect(newPO({ supplier_id: 3, note: ' Call first ', expected_at: '2026-03-01' }, [], null)).toMatchObject({
      supplier_id: 3,
      note: 'Call first',
      expected_at: '2026-03-01',
    });
  });
});
