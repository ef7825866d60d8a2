import type { ComponentType } from 'react';
import CalendarDays from 'lucide-react/icons/calendar-days';
import ChartColumn from 'lucide-react/icons/chart-column';
import FileText from 'lucide-react/icons/file-text';
import LayoutDashboard from 'lucide-react/icons/layout-dashboard';
import Package from 'lucide-react/icons/package';
import Receipt from 'lucide-react/icons/receipt';
import ReceiptText from 'lucide-react/icons/receipt-text';
import ScrollText from 'lucide-react/icons/scroll-text';
import Settings from 'lucide-react/icons/settings';
import ShoppingCart from 'lucide-react/icons/shopping-cart';
import Users from 'lucide-react/icons/users';
import Wrench from 'lucide-react/icons/wrench';
import { canUseArea, type Area } from '../../lib/permissions';
import type { Employee } from '../../lib/types';

type Icon = ComponentType<{ size?: number; 'aria-hidden'?: boolean }>;

export interface NavItem {
  to: string;
  label: string;
  icon: Icon;
  area: Area | null;
  ownerOnly: boolean;
}

const item = (to: string, label: string, icon: Icon, area: Area | null, ownerOnly = false): NavItem => ({
  to,
  label,
  icon,
  area,
  ownerOnly,
});

export const NAV_ITEMS: readonly NavItem[] = [
  item('/', 'Dashboard', LayoutDashboard, null),
  item('/tickets', 'Repairs', Wrench, 'repairs'),
  item('/customers', 'Customers', Users, 'customers'),
  item('/inventory', 'Inventory', Package, 'inventory'),
  item('/pos', 'Point of Sale', ShoppingCart, 'pos'),
  item('/sales', 'Sales', Receipt, 'pos'),
  item('/quotes', 'Quotes', FileText, 'quotes'),
  item('/invoices', 'Invoices', ReceiptText, 'invoices'),
  item('/calendar', 'Appointments', CalendarDays, 'appointments'),
  item('/reports', 'Reports', ChartColumn, 'reports'),
  item('/settings', 'Settings', Settings, 'settings'),
  item('/logging', 'Logging', ScrollText, null, true),
];

/** Whether the employee may see an entry that carries an area and an owner-only mark. */
export const entryAllowed = (employee: Employee | null, entry: { area: Area | null; ownerOnly: boolean }): boolean =>
  (!entry.ownerOnly || employee?.role === 'owner') && canUseArea(employee, entry.area);

export const visibleNavItems = (employee: Employee | null): NavItem[] =>
  NAV_ITEMS.filter((entry) => entryAllowed(employee, entry));
