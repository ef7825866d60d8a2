import { useCallback, useEffect, useState } from 'react';
import { useNavigate, useParams } from 'react-router-dom';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import Box from 'lucide-react/icons/box';
import Clock from 'lucide-react/icons/clock';
import DollarSign from 'lucide-react/icons/dollar-sign';
import FileText from 'lucide-react/icons/file-text';
import MessageSquarePlus from 'lucide-react/icons/message-square-plus';
import Pencil from 'lucide-react/icons/pencil';
import Printer from 'lucide-react/icons/printer';
import Tag from 'lucide-react/icons/tag';
import Trash2 from 'lucide-react/icons/trash-2';
import User from 'lucide-react/icons/user';
import { useApp } from '../../app/provider';
import { AssetFieldList } from '../../components/AssetFields';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Select, Textarea } from '../../components/fields';
import { PageHeader } from '../../components/PageHeader';
import { PhotoGallery } from '../../components/PhotoGallery';
import { TicketStatusBadge } from '../../components/tickets/TicketTable';
import { api } from '../../lib/api';
import { confirm } from '../../lib/confirm';
import { formatDateTime } from '../../lib/dates';
import { ticketFieldDefs } from '../../lib/fieldValues';
import { isOverdue } from '../../lib/overdue';
import { canDoAction } from '../../lib/permissions';
import type { DocumentSummary, FieldDef, TicketDetail as Ticket, TicketStatus } from '../../lib/records';
import { useTerms } from '../../lib/terms';
import { toast } from '../../lib/toast';
import { cx } from '../../lib/cx';
import { EditRepairModal } from './EditRepairModal';
import { chargeRoute, repairInvoice } from './invoice';
import { SignaturesCard } from './SignaturesCard';
import { NotifyCustomerCard } from '../notifications/NotifyCustomerCard';

const capitalise = (w: string) => (w ? w[0].toUpperCase() + w.slice(1) : w);

export function TicketDetail() {
  const id = Number(useParams().id);
  const navigate = useNavigate();
  const { currentUser, settings } = useApp();
  const terms = useTerms();
  // undefined while loading, null when there is no such repair.
  const [ticket, setTicket] = useState<Ticket | null | undefined>(undefined);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [statuses, setStatuses] = useState<TicketStatus[]>([]);
  const [defs, setDefs] = useState<FieldDef[] | null>(null);
  const [note, setNote] = useState('');
  const [busy, setBusy] = useState(false);
  const [editing, setEditing] = useState(false);

  const load = useCallback(async () => {
    const [t, s] = await Promise.all([
      api.getTicket<Ticket | null>(id).catch((e) => {
        setLoadError(String(e));
        return undefined;
      }),
      api.listTicketStatuses<TicketStatus[]>().catch(() => [] as TicketStatus[]),
    ]);
    setStatuses(s);
    if (t === undefined) return;
    setLoadError(null);
    setTicket(t);
    if (t) setDefs(await ticketFieldDefs(t, () => api.listAssetTypes(), (a) => api.getAsset(a)));
  }, [id]);
  useEffect(() => {
    setTicket(undefined);
    void load();
  }, [load]);

  if (ticket === undefined) return <p className={loadError ? 'danger' : 'muted'}>{loadError ?? 'Loading…'}</p>;
  if (ticket === null)
    return (
      <div className="center">
        <h1 className="no-access-title">Repair not found</h1>
        <p className="muted">It may have been deleted, or the link is out of date.</p>
        <Button variant="secondary" onClick={() => navigate('/tickets')}>
          <ArrowLeft size={16} aria-hidden /> All repairs
        </Button>
      </div>
    );
  const t = ticket;

  async function act(call: () => Promise<unknown>, after?: () => void) {
    setBusy(true);
    try {
      await call();
      after?.();
      await load();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setBusy(false);
    }
  }

  async function remove() {
    const yes = await confirm({
      title: 'Delete this repair?',
      message: "The repair ticket will be removed from all lists. This can't be undone from the app.",
      confirmText: 'Delete repair',
      danger: true,
    });
    if (!yes) return;
    try {
      await api.deleteTicket(t.id);
      toast.success('Repair deleted');
      navigate('/tickets');
    } catch (e) {
      toast.error(String(e));
    }
  }

  async function invoice() {
    try {
      const invoices = await api.listDocuments<DocumentSummary[]>('invoice', null);
      const linked = invoices.find((d) => d.ticket_id === t.id);
      if (linked) {
        const another = await confirm({
          title: 'Invoice already exists',
          message: `Invoice #${linked.number} is already linked to this repair. Create another anyway?`,
          confirmText: 'Create another',
          cancelText: 'Open existing',
        });
        if (!another) {
          navigate(`/invoices/${linked.id}`);
          return;
        }
      }
      const newId = await api.createDocument<number>(repairInvoice(t, settings, currentUser?.id ?? null));
      navigate(`/invoices/${newId}`);
    } catch (e) {
      toast.error(`Couldn't create the invoice: ${String(e)}`);
    }
  }

  const late = isOverdue(t.promised_at, t.status_key, statuses);
  const label = (key: string | null) => statuses.find((s) => s.key === key)?.label ?? key ?? '';
  return (
    <div className="page">
      <button type="button" className="link-button muted back-link" onClick={() => navigate('/tickets')}>
        <ArrowLeft size={16} aria-hidden /> All repairs
      </button>
      <PageHeader
        title={`Repair #${t.number}`}
        subtitle={t.reported_fault || undefined}
        action={
          <div className="button-row wrap">
            <TicketStatusBadge label={t.status_label} color={t.status_color} />
            <Button variant="secondary" onClick={() => setEditing(true)}>
              <Pencil size={16} aria-hidden /> Edit
            </Button>
            <Button variant="secondary" onClick={() => navigate(`/tickets/${t.id}/print`)}>
              <Printer size={16} aria-hidden /> Print
            </Button>
            <Button variant="secondary" onClick={() => navigate(`/labels?type=ticket&id=${t.id}`)}>
              <Tag size={16} aria-hidden /> Label
            </Button>
            <Button variant="secondary" onClick={() => void invoice()}>
              <FileText size={16} aria-hidden /> Invoice
            </Button>
            <Button onClick={() => navigate(chargeRoute(t))}>
              <DollarSign size={16} aria-hidden /> Charge
            </Button>
            {canDoAction(currentUser, 'delete') ? (
              <Button variant="ghost" aria-label="Delete repair" onClick={() => void remove()}>
                <Trash2 size={18} className="danger" aria-hidden />
              </Button>
            ) : null}
          </div>
        }
      />
      <div className="detail-grid detail-grid-ticket">
        <div className="stack span-2">
          <Card>
            <CardHeader>
              <CardTitle>Status</CardTitle>
            </CardHeader>
            <CardContent className="button-row wrap">
              <Select
                aria-label="Status"
                className="status-select"
                value={t.status_key}
                disabled={busy}
                onChange={(e) => {
                  const key = e.target.value;
                  void act(() => api.setTicketStatus(t.id, key, currentUser?.id ?? null));
                }}
              >
                {statuses.some((s) => s.key === t.status_key) ? null : <option value={t.status_key}>{t.status_label}</option>}
                {statuses.map((s) => (
                  <option key={s.key} value={s.key}>
                    {s.label}
                  </option>
                ))}
              </Select>
              <span className="muted small">Change the status to move this repair through your workflow.</span>
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>Details</CardTitle>
            </CardHeader>
            <CardContent className="stack small">
              <div>
                <div className="muted">Reported fault</div>
                <div className="selectable pre-line">{t.reported_fault || '—'}</div>
              </div>
              {t.diagnosis ? (
                <div>
                  <div className="muted">Diagnosis</div>
                  <div className="selectable pre-line">{t.diagnosis}</div>
                </div>
              ) : null}
              <div className="grid-2">
                <div>
                  <div className="muted">Priority</div>
                  <div>{capitalise(t.priority)}</div>
                </div>
                <div>
                  <div className="muted">Assigned to</div>
                  <div className={t.assigned_name ? undefined : 'muted'}>{t.assigned_name ?? 'Unassigned'}</div>
                </div>
              </div>
              {t.promised_at ? (
                <div>
                  <div className="muted">Promised</div>
                  <div className={cx(late && 'danger')}>
                    {t.promised_at}
                    {late ? ' · overdue' : ''}
                  </div>
                </div>
              ) : null}
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>Timeline</CardTitle>
            </CardHeader>
            <CardContent className="stack">
              <div className="note-row">
                <Textarea aria-label="Note" placeholder="Add a note…" value={note} onChange={(e) => setNote(e.target.value)} />
                <Button
                  variant="secondary"
                  aria-label="Add note"
                  disabled={!note.trim() || busy}
                  onClick={() => void act(() => api.addTicketNote(t.id, note.trim(), currentUser?.id ?? null), () => setNote(''))}
                >
                  <MessageSquarePlus size={18} aria-hidden />
                </Button>
              </div>
              <ol className="timeline">
                {[...t.events].reverse().map((ev, i) => (
                  <li key={i} className="timeline-row">
                    <span className="timeline-dot">
                      <Clock size={14} aria-hidden />
                    </span>
                    <div className="min-0">
                      <div className={ev.kind === 'note' ? 'selectable pre-line' : undefined}>
                        {ev.kind === 'created' ? (
                          'Ticket created'
                        ) : ev.kind === 'status' ? (
                          <>
                            Status changed
                            {ev.from_status ? (
                              <>
                                {' from '}
                                <strong>{label(ev.from_status)}</strong>
                              </>
                            ) : null}
                            {' to '}
                            <strong>{label(ev.to_status)}</strong>
                          </>
                        ) : (
                          ev.note
                        )}
                      </div>
                      <div className="muted small">
                        {formatDateTime(ev.created_at)}
                        {ev.employee_name ? ` · ${ev.employee_name}` : ''}
                      </div>
                    </div>
                  </li>
                ))}
              </ol>
            </CardContent>
          </Card>
        </div>
        <div className="stack">
          <Card>
            <CardHeader>
              <CardTitle>Customer</CardTitle>
            </CardHeader>
            <CardContent className="stack small">
              <button type="button" className="link-button strong" onClick={() => navigate(`/customers/${t.customer_id}`)}>
                <User size={16} aria-hidden /> {t.customer_name}
              </button>
              {t.customer_phone ? <div className="muted selectable">{t.customer_phone}</div> : null}
              {t.customer_email ? <div className="muted selectable break">{t.customer_email}</div> : null}
            </CardContent>
          </Card>
          <NotifyCustomerCard ticket={t} />
          <SignaturesCard ticket={t} />
          {t.asset_name ? (
            <Card>
              <CardHeader>
                <CardTitle>{terms.Item}</CardTitle>
              </CardHeader>
              <CardContent className="stack small">
                <div className="contact-row">
                  <Box size={16} className="muted" aria-hidden />
                  <span>{t.asset_name}</span>
                  {t.asset_type_label ? <span className="muted">· {t.asset_type_label}</span> : null}
                </div>
                <AssetFieldList fields={defs} values={t.asset_fields} />
              </CardContent>
            </Card>
          ) : null}
          <Card>
            <CardHeader>
              <CardTitle>Photos</CardTitle>
            </CardHeader>
            <CardContent>
              <PhotoGallery entityType="ticket" entityId={t.id} />
            </CardContent>
          </Card>
        </div>
      </div>
      <EditRepairModal
        open={editing}
        ticket={t}
        onClose={() => setEditing(false)}
        onSaved={() => {
          setEditing(false);
          void load();
        }}
      />
    </div>
  );
}
