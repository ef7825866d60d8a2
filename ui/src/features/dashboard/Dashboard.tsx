import { useCallback, useEffect, useState } from 'react';
import Clock from 'lucide-react/icons/clock';
import DollarSign from 'lucide-react/icons/dollar-sign';
import PackageMinus from 'lucide-react/icons/package-minus';
import Wrench from 'lucide-react/icons/wrench';
import { useApp } from '../../app/provider';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { PageHeader } from '../../components/PageHeader';
import { ReminderList } from '../../components/reminders/ReminderList';
import { StatTile } from '../../components/StatTile';
import { TicketTable } from '../../components/tickets/TicketTable';
import { api } from '../../lib/api';
import { formatMoney } from '../../lib/format';
import type { DashboardCounts, Reminder, TicketListItem } from '../../lib/records';

const SHOWN = 8;

// Each number keeps its first value when its command fails or is not there yet: the day at a
// glance never blocks on one part of the shop.
export function Dashboard() {
  const { settings } = useApp();
  const [counts, setCounts] = useState<DashboardCounts>({ open: 0, ready: 0 });
  const [repairs, setRepairs] = useState<TicketListItem[]>([]);
  const [lowStock, setLowStock] = useState(0);
  const [sales, setSales] = useState({ total: 0, count: 0 });
  const [reminders, setReminders] = useState<Reminder[]>([]);

  const loadReminders = useCallback(
    () =>
      api.listOpenReminders<Reminder[]>().then(
        (l) => setReminders(l.slice(0, SHOWN)),
        () => setReminders([]),
      ),
    [],
  );
  useEffect(() => {
    api.dashboardCounts<DashboardCounts>().then(setCounts, () => undefined);
    api.listTickets<TicketListItem[]>('active', null).then(
      (l) => setRepairs(l.slice(0, SHOWN)),
      () => setRepairs([]),
    );
    api.lowStockCount().then(setLowStock, () => undefined);
    api.salesToday<{ total: number; count: number }>().then(setSales, () => undefined);
    void loadReminders();
  }, [loadReminders]);

  return (
    <div className="page">
      <PageHeader title="Dashboard" subtitle="Today at a glance" />
      <div className="tile-grid">
        <StatTile icon={Wrench} tone="primary" value={counts.open} label="Open repairs" />
        <StatTile icon={Clock} tone="success" value={counts.ready} label="Ready for pickup" />
        <StatTile icon={PackageMinus} tone="warning" value={lowStock} label="Low stock items" />
        <StatTile
          icon={DollarSign}
          tone="neutral"
          value={formatMoney(sales.total, settings.currency_symbol)}
          label={`Sales today (${sales.count})`}
        />
      </div>
      <div className="dashboard-lists">
        <Card>
          <CardHeader>
            <CardTitle>Active repairs</CardTitle>
          </CardHeader>
          <CardContent>
            <TicketTable tickets={repairs} empty={<p className="muted">No active repairs. Create one from the Repairs tab.</p>} />
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Service reminders</CardTitle>
          </CardHeader>
          <CardContent>
            <ReminderList reminders={reminders} onChanged={() => void loadReminders()} empty="No open reminders. Add one from a customer." />
          </CardContent>
        </Card>
      </div>
    </div>
  );
}
