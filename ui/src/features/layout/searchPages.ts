import type { Area } from '../../lib/permissions';

export interface SearchPage {
  label: string;
  route: string;
  area: Area | null;
  ownerOnly: boolean;
  keywords: string;
}

const page = (label: string, route: string, area: Area | null, keywords: string, ownerOnly = false): SearchPage => ({
  label,
  route,
  area,
  ownerOnly,
  keywords,
});

// The "section" values are the element ids of the settings page's sections.
export const SEARCH_PAGES: readonly SearchPage[] = [
  page('Dashboard', '/', null, 'home overview today'),
  page('Repairs', '/tickets', 'repairs', 'jobs tickets devices'),
  page('Customers', '/customers', 'customers', 'clients people'),
  page('Inventory', '/inventory', 'inventory', 'stock products parts'),
  page('Purchase orders', '/purchase-orders', 'inventory', 'po suppliers ordering restock'),
  page('Point of Sale', '/pos', 'pos', 'till checkout sell register'),
  page('Quotes', '/quotes', 'quotes', 'estimates'),
  page('Invoices', '/invoices', 'invoices', 'billing'),
  page('Appointments', '/calendar', 'appointments', 'calendar schedule bookings'),
  page('Reports', '/reports', 'reports', 'metrics sales insights takings'),
  page('Settings', '/settings', 'settings', 'preferences options configuration'),
  page('Logging (owner only)', '/logging', null, 'login history audit sign-in', true),
  page('Settings · Shop details', '/settings?section=shop-details', 'settings', 'shop name address phone email website business contact'),
  page('Settings · Tax & currency', '/settings?section=tax', 'settings', 'tax rate gst vat sales tax currency symbol country region'),
  page('Settings · Appearance', '/settings?section=appearance', 'settings', 'theme dark light mode display size scale zoom text bigger'),
  page('Settings · Company logo', '/settings?section=logo', 'settings', 'logo brand image'),
  page('Settings · Staff & permissions', '/settings?section=staff', 'settings', 'users employees staff password permissions unlock photo add'),
  page('Settings · Import data', '/settings?section=import', 'settings', 'import csv customers products suppliers devices migrate'),
  page('Settings · Customer notifications', '/settings?section=notifications', 'settings', 'sms text email notify notification smtp twilio ready pickup message reminder'),
  page('Settings · Signature terms', '/settings?section=signatures', 'settings', 'signature sign terms agreement intake drop-off pickup collection consent liability'),
  page('Settings · Card payments', '/settings?section=payments', 'settings', 'card payment stripe checkout credit debit charge key sk_live_ merchant'),
  page('Settings · Job templates', '/settings?section=templates', 'settings', 'templates saved jobs line items'),
  page('Settings · Updates', '/settings?section=updates', 'settings', 'update version upgrade check'),
];
