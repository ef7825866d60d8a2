import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import type { Employee, ShopSettings } from '../lib/types';

// Minimal rendering helpers for component tests in jsdom.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Rendered {
  container: HTMLElement;
  unmount: () => void;
}

const mounted: Array<{ root: Root; container: HTMLElement }> = [];

export async function render(ui: ReactNode): Promise<Rendered> {
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root = createRoot(container);
  mounted.push({ root, container });
  await act(async () => root.render(ui));
  return {
    container,
    unmount: () => act(() => root.unmount()),
  };
}

export function cleanup(): void {
  for (const { root, container } of mounted.splice(0)) {
    act(() => root.unmount());
    container.remove();
  }
}

/** Lets pending promises and timers of a render settle. */
export async function settle(ms = 0): Promise<void> {
  await act(async () => {
    await new Promise((r) => setTimeout(r, ms));
  });
}

export const text = (el: Element = document.body) => el.textContent ?? '';

export function byRole(role: string, name: string | RegExp, root: ParentNode = document): HTMLElement {
  const found = [...root.querySelectorAll<HTMLElement>(role === 'button' ? 'button' : `[role="${role}"]`)].find((el) => {
    const label = el.getAttribute('aria-label') ?? el.textContent ?? '';
    return typeof name === 'string' ? label.trim() === name : name.test(label);
  });
  if (!found) throw new Error(`no ${role} named ${String(name)}`);
  return found;
}

export async function click(el: HTMLElement): Promise<void> {
  await act(async () => {
    el.click();
  });
}

/** Types into a controlled input the way React notices. */
export async function type(el: HTMLInputElement, value: string): Promise<void> {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  await act(async () => {
    setter.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

/** Installs a fake command channel; `reply` answers each call or throws its error text. */
export function fakeBridge(reply: (command: string, args: Record<string, unknown>) => unknown) {
  const calls: Array<{ command: string; args: Record<string, unknown> }> = [];
  window.corvane = {
    invoke: async (command, args = {}) => {
      calls.push({ command, args });
      return reply(command, args);
    },
  };
  return calls;
}

export const defaultSettings = (over: Partial<ShopSettings> = {}): ShopSettings => ({
  shop_name: 'My Corvane',
  country: 'US',
  currency: 'USD',
  currency_symbol: '$',
  tax_label: 'Sales Tax',
  tax_rate: 0,
  locale: 'en-US',
  trade_preset: 'generic',
  item_noun: '',
  item_noun_plural: '',
  setup_complete: false,
  logo: '',
  address: '',
  phone: '',
  email: '',
  website: '',
  tax_id: '',
  expedited_fee_mode: 'off',
  expedited_fee_amount: 0,
  expedited_fee_label: 'Expedited service',
  expedited_fee_taxable: true,
  tax_after_discount: false,
  prevent_oversell: false,
  ...over,
});

export const employee = (over: Partial<Employee> = {}): Employee => ({
  id: 1,
  name: 'Alex Morgan',
  role: 'owner',
  has_pin: false,
  active: true,
  permissions: {},
  avatar: '',
  locked: false,
  ...over,
});
