import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import Plus from 'lucide-react/icons/plus';
import Wrench from 'lucide-react/icons/wrench';
import { Button } from '../../components/Button';
import { Card } from '../../components/Card';
import { CustomerPickerModal } from '../../components/customers/CustomerPickerModal';
import { PageHeader } from '../../components/PageHeader';
import { SearchInput } from '../../components/SearchInput';
import { NewRepairModal } from '../../components/tickets/NewRepairModal';
import { TicketTable } from '../../components/tickets/TicketTable';
import { api } from '../../lib/api';
import type { TicketListItem, TicketStatus } from '../../lib/records';
import { FilterChips } from '../../components/FilterChips';

export function Tickets() {
  const navigate = useNavigate();
  const [chips, setChips] = useState<Array<[string, string]>>([
    ['active', 'Active'],
    ['all', 'All'],
  ]);
  const [filter, setFilter] = useState('active');
  const [typed, setTyped] = useState('');
  const [search, setSearch] = useState('');
  const [rows, setRows] = useState<TicketListItem[]>([]);
  const [loading, setLoading] = useState(true);
  const [picking, setPicking] = useState(false);
  const [customerId, setCustomerId] = useState<number | null>(null);

  useEffect(() => {
    api.listTicketStatuses<TicketStatus[]>().then(
      (statuses) => setChips([['active', 'Active'], ...statuses.map((s): [string, string] => [s.key, s.label]), ['all', 'All']]),
      () => undefined,
    );
  }, []);
  useEffect(() => {
    const timer = setTimeout(() => setSearch(typed.trim()), 250);
    return () => clearTimeout(timer);
  }, [typed]);
  useEffect(() => {
    let live = true;
    setLoading(true);
    api
      .listTickets<TicketListItem[]>(filter, search || null)
      .then(
        (list) => live && setRows(list),
        () => undefined,
      )
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [filter, search]);

  const start = () => setPicking(true);
  return (
    <div className="page">
      <PageHeader
        title="Repairs"
        action={
          <Button onClick={start}>
            <Plus size={18} aria-hidden /> New repair
          </Button>
        }
      />
      <SearchInput
        className="page-search"
        label="Search repairs"
        placeholder="Search by number, customer, item or fault…"
        value={typed}
        onChange={setTyped}
        clearable
      />
      <FilterChips label="Filter repairs" options={chips} value={filter} onChange={setFilter} />
      {loading ? (
        <p className="muted">Loading…</p>
      ) : (
        <TicketTable
          tickets={rows}
          empty={
            <Card className="empty-card">
              <span className="no-access-icon">
                <Wrench size={28} aria-hidden />
              </span>
              <h2 className="empty-title">No repairs here</h2>
              <Button onClick={start}>
                <Plus size={18} aria-hidden /> Start a repair
              </Button>
            </Card>
          }
        />
      )}
      <CustomerPickerModal
        open={picking}
        onClose={() => setPicking(false)}
        onPick={(id) => {
          setPicking(false);
          setCustomerId(id);
        }}
      />
      {customerId !== null ? (
        <NewRepairModal
          open
          customerId={customerId}
          onClose={() => setCustomerId(null)}
          onCreated={(ticketId) => navigate(`/tickets/${ticketId}`)}
        />
      ) : null}
    </div>
  );
}
