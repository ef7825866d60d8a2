import { lazy, Suspense, type ComponentType, type LazyExoticComponent, type ReactNode } from 'react';
import { data, type RouteObject } from 'react-router-dom';
import { AppLayout } from '../features/layout/AppLayout';
import { RouteError } from './RouteError';

// Every page module is loaded on first use. A page is added as
//   { path: 'tickets', element: <Tickets /> }            with const Tickets = lazyPage(() => import(...), 'Tickets')
// inside the layout (paths relative to "/"), or wrapped in <Standalone> for a print page.

/** A lazily loaded named export of a page module. */
export function lazyPage<P extends object, K extends string>(
  load: () => Promise<{ [key in K]: ComponentType<P> }>,
  name: K,
): LazyExoticComponent<ComponentType<P>> {
  return lazy(async () => ({ default: (await load())[name] }));
}

/** Print pages fill the window alone, with "Loading…" centred while their module loads. */
export function Standalone({ children }: { children: ReactNode }) {
  return <Suspense fallback={<div className="center muted">Loading…</div>}>{children}</Suspense>;
}

const Dashboard = lazyPage(() => import('../features/dashboard/Dashboard'), 'Dashboard');
const Customers = lazyPage(() => import('../features/customers/Customers'), 'Customers');
const CustomerDetail = lazyPage(() => import('../features/customers/CustomerDetail'), 'CustomerDetail');
const Tickets = lazyPage(() => import('../features/tickets/Tickets'), 'Tickets');
const TicketDetail = lazyPage(() => import('../features/tickets/TicketDetail'), 'TicketDetail');
const Settings = lazyPage(() => import('../features/settings/Settings'), 'Settings');
const Logging = lazyPage(() => import('../features/logging/Logging'), 'Logging');
const Appointments = lazyPage(() => import('../features/appointments/Appointments'), 'Appointments');
const Reports = lazyPage(() => import('../features/reports/Reports'), 'Reports');
const TicketPrint = lazyPage(() => import('../features/print/TicketPrint'), 'TicketPrint');
const LabelPrint = lazyPage(() => import('../features/print/LabelPrint'), 'LabelPrint');
const Inventory = lazyPage(() => import('../features/inventory/Inventory'), 'Inventory');
const PurchaseOrders = lazyPage(() => import('../features/purchasing/PurchaseOrders'), 'PurchaseOrders');
const PurchaseOrderPage = lazyPage(() => import('../features/purchasing/PurchaseOrderPage'), 'PurchaseOrderPage');
const PurchaseOrderPrint = lazyPage(() => import('../features/purchasing/PurchaseOrderPrint'), 'PurchaseOrderPrint');
const POS = lazyPage(() => import('../features/pos/POS'), 'POS');
const Sales = lazyPage(() => import('../features/sales/Sales'), 'Sales');
const SaleReceipt = lazyPage(() => import('../features/sales/SaleReceipt'), 'SaleReceipt');
const DocumentsList = lazyPage(() => import('../features/documents/DocumentsList'), 'DocumentsList');
const DocumentPage = lazyPage(() => import('../features/documents/DocumentPage'), 'DocumentPage');
const DocumentPrint = lazyPage(() => import('../features/documents/DocumentPrint'), 'DocumentPrint');

/** Pages shown in the layout's main area, behind its area gate. */
export const layoutRoutes: RouteObject[] = [
  { index: true, element: <Dashboard /> },
  { path: 'customers', element: <Customers /> },
  { path: 'customers/:id', element: <CustomerDetail /> },
  { path: 'tickets', element: <Tickets /> },
  { path: 'tickets/:id', element: <TicketDetail /> },
  { path: 'settings', element: <Settings /> },
  { path: 'logging', element: <Logging /> },
  { path: 'calendar', element: <Appointments /> },
  { path: 'reports', element: <Reports /> },
  { path: 'inventory', element: <Inventory /> },
  { path: 'purchase-orders', element: <PurchaseOrders /> },
  { path: 'purchase-orders/:id', element: <PurchaseOrderPage /> },
  { path: 'pos', element: <POS /> },
  { path: 'sales', element: <Sales /> },
  { path: 'quotes', element: <DocumentsList kind="quote" /> },
  { path: 'quotes/:id', element: <DocumentPage kind="quote" /> },
  { path: 'invoices', element: <DocumentsList kind="invoice" /> },
  { path: 'invoices/:id', element: <DocumentPage kind="invoice" /> },
];

/** Pages outside the layout (printing); not gated on the page, their commands are checked as usual. */
export const standaloneRoutes: RouteObject[] = [
  { path: '/tickets/:id/print', element: <Standalone><TicketPrint /></Standalone> },
  { path: '/labels', element: <Standalone><LabelPrint /></Standalone> },
  { path: '/purchase-orders/:id/print', element: <Standalone><PurchaseOrderPrint /></Standalone> },
  { path: '/sales/:id/receipt', element: <Standalone><SaleReceipt /></Standalone> },
  { path: '/documents/:id/print', element: <Standalone><DocumentPrint /></Standalone> },
];

// A path with no page (a sidebar entry whose page is not there, a stale address) would otherwise
// match nothing, and the router would replace the whole window, navigation included, with its
// own error screen. Matched here, it stays inside the frame and behind the area gate, and shows
// the router's not-found error in the main area.
const noPage: RouteObject = {
  path: '*',
  element: null, // never shown: the loader always fails
  loader: () => {
    throw data(null, { status: 404, statusText: 'Not Found' });
  },
};

export function buildRoutes(inLayout: RouteObject[], outside: RouteObject[]): RouteObject[] {
  return [
    {
      path: '/',
      element: <AppLayout />,
      // The pathless child keeps a failing page's error inside the main area, frame intact.
      children: [{ errorElement: <RouteError />, children: [...inLayout, noPage] }],
    },
    ...outside,
  ];
}

export const routes = buildRoutes(layoutRoutes, standaloneRoutes);
