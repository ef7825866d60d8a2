import { useCallback, useEffect, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import BellPlus from 'lucide-react/icons/bell-plus';
import Mail from 'lucide-react/icons/mail';
import MapPin from 'lucide-react/icons/map-pin';
import Merge from 'lucide-react/icons/merge';
import Package from 'lucide-react/icons/package';
import Pencil from 'lucide-react/icons/pencil';
import Phone from 'lucide-react/icons/phone';
import Plus from 'lucide-react/icons/plus';
import Trash2 from 'lucide-react/icons/trash-2';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { CustomerFormModal } from '../../components/customers/CustomerFormModal';
import { CustomerPickerModal } from '../../components/customers/CustomerPickerModal';
import { PageHeader } from '../../components/PageHeader';
import { ReminderList } from '../../components/reminders/ReminderList';
import { ReminderModal } from '../../components/reminders/ReminderModal';
import { NewRepairModal } from '../../components/tickets/NewRepairModal';
import { TicketTable } from '../../components/tickets/TicketTable';
import { api } from '../../lib/api';
import { confirm } from '../../lib/confirm';
import { canDoAction } from '../../lib/permissions';
import type { Asset, Customer, Reminder, TicketListItem } from '../../lib/records';
import { useTerms } from '../../lib/terms';
import { toast } from '../../lib/toast';
import { mailLink, smsLink, telLink } from './contactLinks';

/** One card's list: its rows, or the text of its failed load. */
interface Loaded<T> {
  rows: T[];
  error: string | null;
}
const none = <T,>(): Loaded<T> => ({ rows: [], error: null });
const loadInto = <T,>(call: Promise<T[]>, set: (l: Loaded<T>) => void) =>
  call.then(
    (rows) => set({ rows, error: null }),
    (e) => set({ rows: [], error: String(e) }),
  );

// Each card loads on its own, so an employee without the repairs area still sees the customer,
// the items and the reminders, and the repairs card says why it is empty.
export function CustomerDetail() {
  const id = Number(useParams().id);
  const navigate = useNavigate();
  const { currentUser } = useApp();
  const terms = useTerms();
  const [customer, setCustomer] = useState<Customer | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [assets, setAssets] = useState<Loaded<Asset>>(none);
  const [tickets, setTickets] = useState<Loaded<TicketListItem>>(none);
  const [reminders, setReminders] = useState<Loaded<Reminder>>(none);
  const [dialog, setDialog] = useState<'edit' | 'repair' | 'reminder' | 'merge' | null>(null);

  const loadReminders = useCallback(() => loadInto(api.listCustomerReminders<Reminder[]>(id), setReminders), [id]);
  const load = useCallback(() => {
    api.getCustomer<Customer | null>(id).then(
      (c) => {
        setCustomer(c);
        setLoadError(null);
      },
      (e) => setLoadError(String(e)),
    );
    void loadInto(api.listCustomerAssets<Asset[]>(id), setAssets);
    void loadInto(api.listCustomerTickets<TicketListItem[]>(id), setTickets);
    void loadReminders();
  }, [id, loadReminders]);
  useEffect(() => {
    setCustomer(null);
    load();
  }, [load]);

  if (!customer) return <p className={loadError ? 'danger' : 'muted'}>{loadError ?? 'Loading…'}</p>;
  const c = customer;
  const mayDelete = canDoAction(currentUser, 'delete');

  async function merge(targetId: number) {
    setDialog(null);
    if (targetId === c.id) {
      toast.error('Pick a different customer to merge into.');
      return;
    }
    let target: Customer | null;
    try {
      target = await api.getCustomer<Customer | null>(targetId);
    } catch {
      return;
    }
    const yes = await confirm({
      title: `Merge into ${target?.name ?? 'customer'}?`,
      message: `All of ${c.name}'s repairs, devices, sales, invoices, appointments and reminders move to ${target?.name ?? 'the other customer'}, and this duplicate record is removed. This can't be undone.`,
      confirmText: 'Merge customers',
      danger: true,
    });
    if (!yes) return;
    try {
      await api.mergeCustomers(targetId, c.id);
      toast.success('Customers merged');
      navigate(`/customers/${targetId}`);
    } catch (e) {
      toast.error(String(e));
    }
  }

  async function remove() {
    const yes = await confirm({
      title: `Delete ${c.name}?`,
      message: "They'll be removed from lists. Past repairs and sales keep their record. This can't be undone from the app.",
      confirmText: 'Delete customer',
      danger: true,
    });
    if (!yes) return;
    try {
      await api.deleteCustomer(c.id);
      toast.success('Customer deleted');
      navigate('/customers');
    } catch (e) {
      toast.error(String(e));
    }
  }

  const hasContact = Boolean(c.phone || c.email || c.address);
  return (
    <div className="page">
      <Link to="/customers" className="link-button muted back-link">
        <ArrowLeft size={16} aria-hidden /> All customers
      </Link>
      <PageHeader
        title={c.name}
        action={
          <div className="button-row wrap">
            <Button variant="secondary" onClick={() => setDialog('edit')}>
              <Pencil size={16} aria-hidden /> Edit
            </Button>
            <Button variant="secondary" onClick={() => setDialog('reminder')}>
              <BellPlus size={16} aria-hidden /> Reminder
            </Button>
            <Button onClick={() => setDialog('repair')}>
              <Plus size={16} aria-hidden /> New repair
            </Button>
            {mayDelete ? (
              <>
                <Button variant="ghost" aria-label="Merge customer" title="Merge into another customer" onClick={() => setDialog('merge')}>
                  <Merge size={18} aria-hidden />
                </Button>
                <Button variant="ghost" aria-label="Delete customer" title="Delete customer" onClick={() => void remove()}>
                  <Trash2 size={18} className="danger" aria-hidden />
                </Button>
              </>
            ) : null}
          </div>
        }
      />
      <div className="detail-grid">
        <div className="stack">
          <Card>
            <CardHeader>
              <CardTitle>Contact</CardTitle>
            </CardHeader>
            <CardContent className="stack small">
              {c.phone ? (
                <div className="contact-row">
                  <Phone size={16} className="muted" aria-hidden />
                  <span className="grow selectable">{c.phone}</span>
                  <a href={telLink(c.phone)}>Call</a>
                  <a href={smsLink(c.phone)}>Text</a>
                </div>
              ) : null}
              {c.email ? (
                <div className="contact-row">
                  <Mail size={16} className="muted" aria-hidden />
                  <span className="grow selectable break">{c.email}</span>
                  <a href={mailLink(c.email)}>Email</a>
                </div>
              ) : null}
              {c.address ? (
                <div className="contact-row">
                  <MapPin size={16} className="muted" aria-hidden />
                  <span className="grow selectable pre-line">{c.address}</span>
                </div>
              ) : null}
              {hasContact ? null : <p className="muted">No contact details.</p>}
              {c.notes ? <p className="muted pre-line separated">{c.notes}</p> : null}
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>
                {terms.Items} ({assets.rows.length})
              </CardTitle>
            </CardHeader>
            <CardContent className="stack small">
              {assets.error ? (
                <p className="danger">{assets.error}</p>
              ) : assets.rows.length === 0 ? (
                <p className="muted">No {terms.items} yet. Start a repair to add one.</p>
              ) : (
                assets.rows.map((a) => (
                  <div key={a.id} className="contact-row">
                    <Package size={16} className="muted" aria-hidden />
                    <span className="strong">{a.name}</span>
                    {a.asset_type_label ? <span className="muted">· {a.asset_type_label}</span> : null}
                  </div>
                ))
              )}
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>Reminders</CardTitle>
            </CardHeader>
            <CardContent>
              {reminders.error ? (
                <p className="danger small">{reminders.error}</p>
              ) : (
                <ReminderList
                  reminders={reminders.rows}
                  showCustomer={false}
                  empty="No reminders. Add one with the Reminder button."
                  onChanged={() => void loadReminders()}
                />
              )}
            </CardContent>
          </Card>
        </div>
        <Card className="span-2">
          <CardHeader>
            <CardTitle>Repairs ({tickets.rows.length})</CardTitle>
          </CardHeader>
          <CardContent>
            {tickets.error ? (
              <p className="danger small">{tickets.error}</p>
            ) : (
              <TicketTable tickets={tickets.rows} showCustomer={false} empty={<p className="muted">No repairs yet for this customer.</p>} />
            )}
          </CardContent>
        </Card>
      </div>
      <CustomerFormModal
        open={dialog === 'edit'}
        customer={c}
        onClose={() => setDialog(null)}
        onSaved={() => {
          setDialog(null);
          load();
        }}
      />
      <NewRepairModal
        open={dialog === 'repair'}
        customerId={c.id}
        onClose={() => setDialog(null)}
        onCreated={(ticketId) => navigate(`/tickets/${ticketId}`)}
      />
      <ReminderModal
        open={dialog === 'reminder'}
        customerId={c.id}
        onClose={() => setDialog(null)}
        onSaved={() => {
          setDialog(null);
          void loadReminders();
        }}
      />
      <CustomerPickerModal open={dialog === 'merge'} onClose={() => setDialog(null)} onPick={(picked) => void merge(picked)} />
    </div>
  );
}
