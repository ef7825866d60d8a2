import { afterEach, describe, expect, it } from 'vitest';
import { AppProvider } from '../../app/provider';
import { byRole, cleanup, click, defaultSettings, fakeBridge, render, settle, type } from '../../test/dom';
import { NewRepairModal } from './NewRepairModal';
import { newTicketInput, type RepairForm } from './newRepair';
import { toastStore } from '../../lib/toast';

afterEach(cleanup);

const form = (over: Partial<RepairForm> = {}): RepairForm => ({
  mode: 'new',
  assetId: null,
  typeId: 3,
  name: ' Pixel 8 ',
  fields: {},
  fault: '   ',
  priority: 'normal',
  technicianId: null,
  promised: '',
  ...over,
});

describe('new repair', () => {
  it('sends null for an empty fault, no technician and no promised date', () => {
    expect(newTicketInput(7, 9, form(), null)).toEqual({
      customer_id: 7,
      asset_id: 9,
      reported_fault: null,
      priority: 'normal',
      assigned_employee_id: null,
      promised_at: null,
      created_by: null,
    });
    expect(newTicketInput(7, 9, form({ fault: ' No power ', promised: '2026-05-01', technicianId: 4 }), 1)).toMatchObject({
      reported_fault: 'No power',
      promised_at: '2026-05-01',
      assigned_employee_id: 4,
      created_by: 1,
    });
  });

  it('books a retry on the item the failed try created, and a changed item anew', async () => {
    let ticketFails = true;
    let assetIds = 40;
    const calls = fakeBridge((command) => {
      switch (command) {
        case 'app_bootstrap':
          return { settings: defaultSettings({ trade_preset: 'computer' }), employee_count: 1, app_version: '1' };
        case 'list_asset_types':
          return [{ id: 3, key: 'phone', label: 'Phone', fields: [{ key: 'imei', label: 'IMEI', field_type: 'text', options: null, required: false }] }];
        case 'list_customer_assets':
        case 'list_employees':
          return [];
        case 'create_asset':
          return ++assetIds;
        case 'create_ticket':
          if (ticketFails) throw 'database is locked'; // the channel rejects with the error text
          return 77;
      }
      return null;
    });
    const created: number[] = [];
    await render(
      <AppProvider>
        <NewRepairModal open onClose={() => undefined} customerId={7} onCreated={(id) => created.push(id)} />
      </AppProvider>,
    );
    await settle(20);
    const name = document.querySelector<HTMLInputElement>('input[placeholder="e.g. Dell XPS 13"]')!;
    await type(name, 'Pixel 8');
    await type(document.getElementById('field-imei') as HTMLInputElement, '3569');
    await click(byRole('button', 'Create repair ticket'));
    await settle(10);
    expect(toastStore.get().at(-1)?.msg).toBe("Couldn't create the repair: database is locked");
    await click(byRole('button', 'Create repair ticket'));
    await settle(10);
    ticketFails = false;
    await type(name, 'Pixel 8 Pro');
    await click(byRole('button', 'Create repair ticket'));
    await settle(10);

    const assets = calls.filter((c) => c.command === 'create_asset').map((c) => c.args.input);
    expect(assets).toEqual([
      { customer_id: 7, asset_type_id: 3, name: 'Pixel 8', fields: { imei: '3569' } },
      { customer_id: 7, asset_type_id: 3, name: 'Pixel 8 Pro', fields: { imei: '3569' } },
    ]);
    const tickets = calls.filter((c) => c.command === 'create_ticket').map((c) => (c.args.input as { asset_id: number }).asset_id);
    expect(tickets).toEqual([41, 41, 42]);
    expect(created).toEqual([77]);
  });
});

