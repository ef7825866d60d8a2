import { afterEach, describe, expect, it } from 'vitest';
import { createMemoryRouter, RouterProvider } from 'react-router-dom';
import { AppProvider } from '../../app/provider';
import { cleanup, defaultSettings, fakeBridge, render, settle, text } from '../../test/dom';
import { CustomerDetail } from './CustomerDetail';

afterEach(cleanup);

describe('customer page', () => {
  it('shows the customer and its other cards when the repairs cannot be read', async () => {
    fakeBridge((command) => {
      switch (command) {
        case 'app_bootstrap':
          return { settings: defaultSettings({ trade_preset: 'motorcycle' }), employee_count: 1, app_version: '1' };
        case 'get_customer':
          return { id: 3, name: 'Ann Lee', phone: null, email: null, address: null, notes: null };
        case 'list_customer_tickets':
          throw "You don't have access to repairs.";
        default:
          return [];
      }
    });
    const router = createMemoryRouter([{ path: '/customers/:id', element: <CustomerDetail /> }], { initialEntries: ['/customers/3'] });
    await render(
      <AppProvider>
        <RouterProvider router={router} />
      </AppProvider>,
    );
    await settle(10);
    const page = text();
    for (const want of ['Ann Lee', 'No contact details.', 'Vehicles (0)', 'No vehicles yet. Start a repair to add one.', 'No reminders. Add one with the Reminder button.', "You don't have access to repairs."])
      expect(page).toContain(want);
    expect(page).not.toContain('Loading…');
  });
});
