import { useCallback, useEffect, useState } from 'react';
import { Link } from 'react-router-dom';
import CircleAlert from 'lucide-react/icons/circle-alert';
import CircleCheck from 'lucide-react/icons/circle-check';
import Clock from 'lucide-react/icons/clock';
import Mail from 'lucide-react/icons/mail';
import MessageSquare from 'lucide-react/icons/message-square';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Select } from '../../components/fields';
import { api } from '../../lib/api';
import { formatDateTime } from '../../lib/dates';
import { useTerms } from '../../lib/terms';
import { toast } from '../../lib/toast';
import { EVENT_KEYS, eventLabel, type MessageRow, type NotifyChannels } from './notifyText';
import './notifications.css';

export function MessageStatusIcon({ status }: { status: string }) {
  if (status === 'sent') return <CircleCheck size={16} className="success-text" aria-label="Sent" role="img" />;
  if (status === 'failed') return <CircleAlert size={16} className="danger" aria-label="Failed" role="img" />;
  return <Clock size={16} className="queued-text" aria-label="Queued" role="img" />;
}

const hasText = (s: string | null | undefined) => (s ?? '') !== '';

export function NotifyCustomerCard({
  ticket,
}: {
  ticket: { id: number; customer_phone: string | null; customer_email: string | null };
}) {
  const terms = useTerms();
  const [channels, setChannels] = useState<NotifyChannels | null>(null);
  const [messages, setMessages] = useState<MessageRow[]>([]);
  const [event, setEvent] = useState('ready');
  const [sending, setSending] = useState(false);

  const load = useCallback(() => {
    api.notifyChannels<NotifyChannels>().then(setChannels, () => undefined);
    api.listMessages<MessageRow[]>(ticket.id, 20).then(setMessages, () => undefined);
  }, [ticket.id]);
  useEffect(load, [load]);

  async function send(channel: 'sms' | 'email') {
    setSending(true);
    try {
      await api.notifyTicket(ticket.id, channel, event);
      load();
    } catch (e) {
      toast.error(`Couldn't send: ${String(e)}`);
    } finally {
      setSending(false);
    }
  }

  const sms = channels?.sms_enabled ?? false;
  const email = channels?.email_enabled ?? false;
  const smsHint = !sms ? 'SMS not set up' : !hasText(ticket.customer_phone) ? 'No phone on file' : undefined;
  const emailHint = !email ? 'Email not set up' : !hasText(ticket.customer_email) ? 'No email on file' : undefined;

  return (
    <Card className="notify-card">
      <CardHeader>
        <CardTitle>Notify customer</CardTitle>
      </CardHeader>
      <CardContent className="stack small">
        {sms || email ? (
          <>
            <Select aria-label="Message" value={event} disabled={sending} onChange={(e) => setEvent(e.target.value)}>
              {EVENT_KEYS.map((key) => (
                <option key={key} value={key}>
                  {eventLabel(key, terms, 'card')}
                </option>
              ))}
            </Select>
            <div className="notify-send-row">
              {/* A disabled button takes no pointer, so its hover text sits on the cell around it. */}
              <span title={smsHint}>
                <Button variant="secondary" className="full-width" disabled={sending || smsHint !== undefined} title={smsHint} onClick={() => void send('sms')}>
                  <MessageSquare size={16} aria-hidden /> Text
                </Button>
              </span>
              <span title={emailHint}>
                <Button variant="secondary" className="full-width" disabled={sending || emailHint !== undefined} title={emailHint} onClick={() => void send('email')}>
                  <Mail size={16} aria-hidden /> Email
                </Button>
              </span>
            </div>
          </>
        ) : (
          <p className="muted">
            Set up <Link to="/settings?section=notifications">customer notifications</Link> to text or email customers.
          </p>
        )}
        {messages.length > 0 ? (
          <ul className="message-list separated">
            {messages.map((m) => (
              <li key={m.id} className="message-row">
                <MessageStatusIcon status={m.status} />
                <div className="message-text">
                  <div className="message-line">
                    {m.channel === 'sms' ? <MessageSquare size={12} aria-hidden /> : <Mail size={12} aria-hidden />}
                    <span className="truncate">{m.subject ?? m.body}</span>
                  </div>
                  <div className="muted message-meta">
                    {m.recipient} · {formatDateTime(m.sent_at ?? m.created_at)}
                    {m.status !== 'sent' ? ` · ${m.status}` : ''}
                  </div>
                  {m.status === 'failed' && m.error ? <div className="danger break">{m.error}</div> : null}
                </div>
              </li>
            ))}
          </ul>
        ) : null}
      </CardContent>
    </Card>
  );
}
