import { afterEach, describe, expect, it } from 'vitest';
import { useEffect, type ReactNode } from 'react';
import { createMemoryRouter, RouterProvider, useLocation, type RouteObject } from 'react-router-dom';
import { act } from 'react';
import { AppProvider, useApp } from '../../app/provider';
import { buildRoutes, lazyPage, Standalone } from '../../app/routes';
import { byRole, cleanup, click, defaultSettings, employee, fakeBridge, render, settle, text, type, waitForText } from '../../test/dom';
import type { Employee, SearchHit } from '../../lib/types';

afterEach(() => {
  cleanup();
  delete window.corvane;
});

function SignedIn({ as, children }: { as: Employee; children: ReactNode }) {
  const { currentUser, signIn } = useApp();
  useEffect(() => signIn(as), [as, signIn]);
  return currentUser ? children : null;
}

function Where() {
  const { pathname, search } = useLocation();
  return <p>at {pathname + search}</p>;
}

let releasePage: (() => void) | null = null;
const SlowPage = lazyPage(
  () =>
    new Promise<{ Tickets: () => ReactNode }>((resolve) => {
      releasePage = () => resolve({ Tickets: () => <p>Ticket list</p> });
    }),
  'Tickets',
);
const BrokenPage = lazyPage(() => Promise.reject<{ Reports: () => ReactNode }>(new Error('chunk failed to load')), 'Reports');

const inLayout: RouteObject[] = [
  { path: 'tickets', element: <SlowPage /> },
  { path: 'inventory', element: <p>Stock page</p> },
  { path: 'reports', element: <BrokenPage /> },
  { path: 'settings', element: <Where /> },
  { path: 'customers/:id', element: <Where /> },
  { path: 'purchase-orders/:id', element: <Where /> },
];
const outside: RouteObject[] = [{ path: '/labels', element: <Standalone><p>Label sheet</p></Standalone> }];

async function showAt(path: string, who: Employee, hits: (query: string) => SearchHit[] | Promise<SearchHit[]> = () => []) {
  const calls = fakeBridge((cmd, args) => {
    if (cmd === 'app_bootstrap') return { settings: defaultSettings({ setup_complete: true, shop_name: '' }), employee_count: 1, app_version: '1' };
    if (cmd === 'search') return hits(args.query as string);
    return null;
  });
  const router = createMemoryRouter(buildRoutes(inLayout, outside), { initialEntries: [path] });
  await render(
    <AppProvider>
      <SignedIn as={who}>
        <RouterProvider router={router} />
      </SignedIn>
    </AppProvider>,
  );
  await settle();
  return calls;
}

const tech = employee({ role: 'technician', name: 'Kim Lo', permissions: { inventory: false } });

describe('layout and its area gate', () => {
  it('shows "Corvane" for an empty shop name and nothing in the main area at "/"', async () => {
    await showAt('/', employee());
    expect(text(document.querySelector('.sidebar-head')!)).toBe('Corvane');
    expect(document.querySelector('main')!.textContent).toBe('');
  });

  it('shows "Loading…" in the main area while a page module loads', async () => {
    await showAt('/tickets', employee());
    expect(text(document.querySelector('main')!)).toBe('Loading…');
    expect(document.querySelector('.sidebar')).not.toBeNull();
    await act(async () => releasePage!());
    await waitForText('Ticket list');
  });

  it.each(['/inventory', '/purchase-orders/3'])('replaces %s with the no-access notice, navigation intact', async (path) => {
    await showAt(path, tech);
    expect(text()).toContain('No access to this area');
    expect(text(document.querySelector('nav')!)).not.toContain('Inventory');
  });

  it('keeps a failed page module inside the frame', async () => {
    await showAt('/reports', employee());
    await waitForText('chunk failed to load');
    expect(document.querySelector('.sidebar')).not.toBeNull();
  });

  it.each([
    { who: 'an owner', as: employee(), path: '/no-such-page', shows: '404 Not Found' },
    { who: 'a technician', as: tech, path: '/no-such-page', shows: '404 Not Found' },
    { who: 'a technician denied the area', as: tech, path: '/inventory/9/extra', shows: 'No access to this area' },
    { who: 'a technician', as: tech, path: '/logging', shows: 'No access to this area' },
  ])('keeps a path without a page inside the frame and its gate: $who at $path', async ({ as, path, shows }) => {
    await showAt(path, as);
    await waitForText(shows);
    expect(text(document.querySelector('main')!)).toContain(shows);
    expect(document.querySelector('nav')).not.toBeNull();
  });

  it('shows print pages without the frame', async () => {
    await showAt('/labels', employee());
    await waitForText('Label sheet');
    expect(document.querySelector('.sidebar')).toBeNull();
  });
});

const searchBox = () => document.querySelector<HTMLInputElement>('input[role="combobox"]')!;
const press = async (key: string) =>
  act(async () => {
    searchBox().dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  });

describe('global search box', () => {
  it('offers one shortcut for "tax" and goes there on Enter, clearing the text', async () => {
    await showAt('/', employee());
    await act(async () => searchBox().focus());
    await type(searchBox(), 'tax');
    expect(byRole('option', 'Settings · Tax & currency')).toBeTruthy();
    expect(document.querySelectorAll('[role="option"]')).toHaveLength(1);
    await press('Enter');
    await waitForText('at /settings?section=tax');
    expect(searchBox().value).toBe('');
    expect(document.querySelector('[role="listbox"]')).toBeNull();
  });

  it('adds back-end hits after the pause, drops denied ones, and moves with the arrow keys', async () => {
    const calls = await showAt('/', tech, () => [
      { kind: 'customer', label: 'Anna Berg', sublabel: '021 555', route: '/customers/4', area: 'customers' },
      { kind: 'product', label: 'Anna cable', sublabel: null, route: '/inventory', area: 'inventory' },
    ]);
    await act(async () => searchBox().focus());
    await type(searchBox(), 'anna');
    expect(calls.some((c) => c.command === 'search')).toBe(false);
    await settle(200);
    expect(calls.filter((c) => c.command === 'search').map((c) => c.args)).toEqual([{ query: 'anna', limit: null }]);
    expect(byRole('option', /Anna Berg/).textContent).toContain('021 555');
    expect(text()).not.toContain('Anna cable');
    await press('ArrowDown');
    await press('Enter');
    await waitForText('at /customers/4');
  });

  it('moves up from the last row when a newer answer shrinks the list under the highlight', async () => {
    const hit = (n: number): SearchHit => ({ kind: 'customer', label: `Zq ${n}`, sublabel: null, route: `/customers/${n}`, area: 'customers' });
    // The answer for "zqx" is held back until the test lets it through, so a slow machine
    // cannot deliver it before the highlight has moved.
    let release: (hits: SearchHit[]) => void = () => {};
    const later = new Promise<SearchHit[]>((resolve) => (release = resolve));
    await showAt('/', employee(), (query) => (query === 'zq' ? [1, 2, 3, 4].map(hit) : later));
    const activeLabel = () => document.querySelector('[role="option"][aria-selected="true"]')?.textContent;
    await act(async () => searchBox().focus());
    await type(searchBox(), 'zq');
    await settle(200);
    await type(searchBox(), 'zqx');
    // The four rows of "zq" are still shown until the answer for "zqx" arrives.
    for (let i = 0; i < 3; i++) await press('ArrowDown');
    expect(activeLabel()).toBe('Zq 4');
    await act(async () => release([1, 2].map(hit)));
    await settle(200);
    expect(activeLabel()).toBe('Zq 2');
    await press('ArrowUp');
    expect(activeLabel()).toBe('Zq 1');
  });

  it('shows page shortcuts and no error when the search fails', async () => {
    await showAt('/', employee(), () => Promise.reject('Not signed in.'));
    await act(async () => searchBox().focus());
    await type(searchBox(), 'zzz');
    await settle(200);
    expect(text()).toContain('No matches for “zzz”.');
    expect(text()).not.toContain('Not signed in.');
  });

  it('closes the list on Escape and on a press outside', async () => {
    await showAt('/', employee());
    await act(async () => searchBox().focus());
    await type(searchBox(), 'tax');
    await press('Escape');
    expect(document.querySelector('[role="listbox"]')).toBeNull();
    expect(searchBox().value).toBe('tax');
    // A closed list selects nothing: Enter leaves the page and the text alone.
    await press('Enter');
    await settle();
    expect(text(document.querySelector('main')!)).toBe('');
    expect(searchBox().value).toBe('tax');
    await type(searchBox(), 'taxe');
    expect(document.querySelector('[role="listbox"]')).not.toBeNull();
    await act(async () => {
      document.querySelector('main')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(document.querySelector('[role="listbox"]')).toBeNull();
  });

  it('toggles the theme from the top bar', async () => {
    await showAt('/', employee());
    const before = document.documentElement.classList.contains('dark');
    await click(byRole('button', 'Toggle theme'));
    expect(document.documentElement.classList.contains('dark')).toBe(!before);
  });
});
