import { afterEach, describe, expect, it } from 'vitest';
import { MemoryRouter } from 'react-router-dom';
import { AppProvider } from '../../app/provider';
import { cleanup, defaultSettings, fakeBridge, render, settle, text, type } from '../../test/dom';
import { Inventory } from './Inventory';

afterEach(cleanup);

const service = { id: 2, sku: null, barcode: null, name: 'Diagnostic fee', description: null, kind: 'service', cost: 0, price: 35, taxable: true, track_stock: false, stock_qty: 0, reorder_level: 0, supplier_id: null, supplier_name: null, low_stock: false, archived: false, category: null };

function shop() {
  return fakeBridge((command) => {
    if (command === 'app_bootstrap') return { settings: defaultSettings(), employee_count: 1, app_version: '1' };
    if (command === 'list_products') return [service];
    if (command === 'list_product_categories') return [];
    return null;
  });
}

describe('Inventory page', () => {
  it('opens filtered by the address, then asks once, 200 ms after the last keystroke', async () => {
    const calls = shop();
    await render(
      <AppProvider>
        <MemoryRouter initialEntries={['/inventory?q=Screen']}>
          <Inventory />
        </MemoryRouter>
      </AppProvider>,
    );
    await settle(20);
    const lists = () => calls.filter((c) => c.command === 'list_products').map((c) => c.args.query);
    expect(lists()).toEqual(['Screen']);
    const search = document.querySelector('input[aria-label="Search products"]') as HTMLInputElement;
    for (const typed of ['S', 'Sc', 'Sc ']) await type(search, typed);
    await settle(150);
    expect(lists()).toEqual(['Screen']);
    await settle(100);
    expect(lists()).toEqual(['Screen', 'Sc ']);
  });

  it('shows a service without stock and without the stock and label buttons', async () => {
    shop();
    await render(
      <AppProvider>
        <MemoryRouter initialEntries={['/inventory']}>
          <Inventory />
        </MemoryRouter>
      </AppProvider>,
    );
    await settle(20);
    const row = document.querySelector('.product-table tbody tr')!;
    expect(text(row)).toContain('Service');
    expect(row.querySelectorAll('td')[3].textContent).toBe('—');
    const buttons = [...row.querySelectorAll('button')].map((b) => b.getAttribute('aria-label'));
    expect(buttons).toEqual(['Edit', 'Archive']);
  });
});
