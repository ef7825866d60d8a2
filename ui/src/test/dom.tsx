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

/** Waits (up to a second) until the page shows the text; lazily loaded modules need a moment. */
export async function waitForText(wanted: string): Promise<void> {
  for (let i = 0; i < 100 && !text().includes(wanted); i++) await settle(10);
  if (!text().includes(wanted)) throw new Error(`"${wanted}" never appeared in: ${text()}`);
}

/** The element's name as assistive technology reads it, roughly: its label, or its visible text. */
export function accessibleName(el: Element): string {
  const label = el.getAttribute('aria-label');
  if (label !== null) return label;
  const parts: string[] = [];
  const walk = (node: Node) => {
    if (node.nodeType === Node.TEXT_NODE) parts.push(node.textContent ?? '');
    else if (node instanceof Element && node.getAttribute('aria-hidden') !== 'true') {
      const inner = node.getAttribute('aria-label');
      if (inner !== null && node !== el) parts.push(` ${inner} `);
      else node.childNodes.forEach(walk);
    }
  };
  el.childNodes.forEach(walk);
  return parts.join('').replace(/\s+/g, ' ').trim();
}

export function byRole(role: string, name: string | RegExp, root: ParentNode = document): HTMLElement {
  const selector = role === 'button' ? 'button, [role="button"]' : `[role="${role}"]`;
  const found = [...root.querySelectorAll<HTMLElement>(selector)].find((el) => {
    const label = accessibleName(el);
    return typeof name === 'string' ? label === name : name.test(label);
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
