import { useEffect, useId, useState, type ReactNode } from 'react';
import Check from 'lucide-react/icons/check';
import ChevronDown from 'lucide-react/icons/chevron-down';
import ChevronUp from 'lucide-react/icons/chevron-up';
import Mail from 'lucide-react/icons/mail';
import MessageSquare from 'lucide-react/icons/message-square';
import Send from 'lucide-react/icons/send';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Checkbox } from '../../components/Checkbox';
import { Input, Label, Textarea } from '../../components/fields';
import { api } from '../../lib/api';
import { useTerms } from '../../lib/terms';
import { toast } from '../../lib/toast';
import {
  EVENT_KEYS,
  eventLabel,
  smsCounterText,
  unknownPlaceholders,
  unknownPlaceholderText,
  type EventTemplate,
  type NotifyConfigView,
  type Templates,
} from './notifyText';
import './notifications.css';

const STORED_SECRET = 'Saved — leave empty to keep it';

function TextField({
  label,
  value,
  onChange,
  placeholder,
  type = 'text',
  wide,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  type?: string;
  wide?: boolean;
}) {
  const id = useId();
  return (
    <div className={wide ? 'field span-all' : 'field'}>
      <Label htmlFor={id}>{label}</Label>
      <Input
        id={id}
        type={type}
        value={value}
        placeholder={placeholder}
        autoComplete={type === 'password' ? 'new-password' : 'off'}
        onChange={(e) => onChange(e.target.value)}
      />
    </div>
  );
}

function ChannelBox({ children }: { children: ReactNode }) {
  return <div className="notify-box stack">{children}</div>;
}

export function NotificationSettings() {
  const terms = useTerms();
  const id = useId();
  const [config, setConfig] = useState<NotifyConfigView | null>(null);
  // Null until loaded: an empty map saved in its place would wipe the shop's own texts.
  const [templates, setTemplates] = useState<Templates | null>(null);
  const [testTo, setTestTo] = useState('');
  const [saved, setSaved] = useState(false);
  const [saving, setSaving] = useState(false);
  const [editorOpen, setEditorOpen] = useState(false);

  useEffect(() => {
    let live = true;
    api.getNotifyConfig<NotifyConfigView>().then(
      (c) => live && setConfig(c),
      () => undefined, // not an owner, or unreadable: the section stays empty
    );
    api.getNotifyTemplates<Templates>().then(
      (t) => live && setTemplates(t),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  if (!config) return null;
  const c = config;

  const set = (patch: Partial<NotifyConfigView>) => {
    setConfig({ ...c, ...patch });
    setSaved(false);
  };
  const setTemplate = (key: string, patch: Partial<EventTemplate>) => {
    setTemplates((all) => all && { ...all, [key]: { ...all[key], ...patch } });
    setSaved(false);
  };

  async function save() {
    setSaving(true);
    try {
      await api.saveNotifyConfig(c);
      if (templates) await api.saveNotifyTemplates(templates);
      // A typed secret is now stored: it leaves the page and the field says so.
      setConfig((now) =>
        now && {
          ...now,
          smtp_pass: '',
          smtp_pass_set: now.smtp_pass_set || now.smtp_pass !== '',
          twilio_token: '',
          twilio_token_set: now.twilio_token_set || now.twilio_token !== '',
        },
      );
      setSaved(true);
    } catch (e) {
      toast.error(String(e));
    } finally {
      setSaving(false);
    }
  }

  async function test(channel: 'sms' | 'email') {
    const recipient = testTo.trim();
    if (!recipient) {
      toast.error('Enter a phone number or email above to send a test to.');
      return;
    }
    try {
      await api.sendTestNotification(channel, recipient);
      toast.success(`Test ${channel === 'sms' ? 'SMS' : 'email'} sent.`);
    } catch (e) {
      toast.error(`Couldn't send: ${String(e)}`);
    }
  }

  return (
    <Card>
      <CardHeader>
        <CardTitle>Customer notifications</CardTitle>
      </CardHeader>
      <CardContent className="stack">
        <p className="muted">
          Text or email customers automatically. You connect your own accounts, so messages come from you and your data
          stays yours — nothing routes through us. Messages queue while you're offline and send when you're back online.
        </p>

        <ChannelBox>
          <Checkbox
            checked={c.email_enabled}
            onChange={(v) => set({ email_enabled: v })}
            label={
              <span className="inline-icon strong">
                <Mail size={16} aria-hidden /> Email (your SMTP server)
              </span>
            }
          />
          {c.email_enabled ? (
            <div className="notify-grid">
              <TextField
                wide
                label="From address"
                placeholder="Fix-It Corner <hello@fixitcorner.com>"
                value={c.email_from}
                onChange={(v) => set({ email_from: v })}
              />
              <TextField label="SMTP host" placeholder="smtp.fixitcorner.com" value={c.smtp_host} onChange={(v) => set({ smtp_host: v })} />
              <div className="field">
                <Label htmlFor={`${id}-port`}>Port</Label>
                <Input
                  id={`${id}-port`}
                  type="number"
                  min={0}
                  max={65535}
                  placeholder="465"
                  value={c.smtp_port === 0 ? '' : String(c.smtp_port)}
                  onChange={(e) => set({ smtp_port: Number(e.target.value) || 0 })}
                />
              </div>
              <TextField label="Username" value={c.smtp_user} onChange={(v) => set({ smtp_user: v })} />
              <TextField
                label="Password"
                type="password"
                placeholder={c.smtp_pass_set ? STORED_SECRET : undefined}
                value={c.smtp_pass}
                onChange={(v) => set({ smtp_pass: v })}
              />
              <Checkbox
                className="span-all"
                checked={c.smtp_starttls}
                onChange={(v) => set({ smtp_starttls: v })}
                label="Use STARTTLS (usually port 587). Leave off for implicit TLS (port 465)."
              />
            </div>
          ) : null}
        </ChannelBox>

        <ChannelBox>
          <Checkbox
            checked={c.sms_enabled}
            onChange={(v) => set({ sms_enabled: v })}
            label={
              <span className="inline-icon strong">
                <MessageSquare size={16} aria-hidden /> SMS (your Twilio account)
              </span>
            }
          />
          {c.sms_enabled ? (
            <div className="notify-grid">
              <TextField label="Account SID" placeholder="AC…" value={c.twilio_sid} onChange={(v) => set({ twilio_sid: v })} />
              <TextField
                label="Auth token"
                type="password"
                placeholder={c.twilio_token_set ? STORED_SECRET : undefined}
                value={c.twilio_token}
                onChange={(v) => set({ twilio_token: v })}
              />
              <TextField wide label="From number" placeholder="+14155551234" value={c.sms_from} onChange={(v) => set({ sms_from: v })} />
            </div>
          ) : null}
        </ChannelBox>

        <div className="stack notify-autos">
          <Checkbox
            checked={c.auto_notify_received}
            onChange={(v) => set({ auto_notify_received: v })}
            label="Automatically message the customer when a new repair is booked in"
          />
          <Checkbox
            checked={c.auto_notify_ready}
            onChange={(v) => set({ auto_notify_ready: v })}
            label="Automatically message the customer when a repair is marked ready for pickup"
          />
          <Checkbox
            checked={c.auto_notify_appointment}
            onChange={(v) => set({ auto_notify_appointment: v })}
            label="Automatically send an appointment reminder the day before"
          />
        </div>

        <div>
          <Button variant="ghost" size="sm" aria-expanded={editorOpen} onClick={() => setEditorOpen((o) => !o)}>
            Message templates {editorOpen ? <ChevronUp size={16} aria-hidden /> : <ChevronDown size={16} aria-hidden />}
          </Button>
        </div>
        {editorOpen ? (
          <div className="stack">
            <p className="small muted">
              Placeholders: <code>{'{customer}'}</code> <code>{'{shop}'}</code> <code>{'{device}'}</code>{' '}
              <code>{'{ticket}'}</code>
            </p>
            {EVENT_KEYS.filter((key) => templates !== null && Object.hasOwn(templates, key)).map((key) => {
              const t = templates![key];
              const warning = unknownPlaceholderText(unknownPlaceholders(key, t));
              return (
                <div key={key} className="notify-box stack">
                  <h3 className="block-title">{eventLabel(key, terms, 'settings')}</h3>
                  <div className="field">
                    <Label htmlFor={`${id}-${key}-sms`}>SMS</Label>
                    <Textarea
                      id={`${id}-${key}-sms`}
                      className="textarea-compact"
                      rows={2}
                      value={t.sms}
                      onChange={(e) => setTemplate(key, { sms: e.target.value })}
                    />
                    <span className="small muted">{smsCounterText(t.sms)}</span>
                  </div>
                  <div className="field">
                    <Label htmlFor={`${id}-${key}-subject`}>Email subject</Label>
                    <Input
                      id={`${id}-${key}-subject`}
                      value={t.email_subject}
                      onChange={(e) => setTemplate(key, { email_subject: e.target.value })}
                    />
                  </div>
                  <div className="field">
                    <Label htmlFor={`${id}-${key}-body`}>Email body</Label>
                    <Textarea
                      id={`${id}-${key}-body`}
                      rows={3}
                      value={t.email_body}
                      onChange={(e) => setTemplate(key, { email_body: e.target.value })}
                    />
                  </div>
                  {warning ? <p className="small warning-text">{warning}</p> : null}
                </div>
              );
            })}
          </div>
        ) : null}

        <div className="notify-footer">
          <div className="field notify-test-field">
            <Label htmlFor={`${id}-test`}>Send a test to</Label>
            <Input id={`${id}-test`} placeholder="phone or email" value={testTo} onChange={(e) => setTestTo(e.target.value)} />
          </div>
          <Button variant="secondary" disabled={!c.sms_enabled} onClick={() => void test('sms')}>
            <Send size={16} aria-hidden /> Test SMS
          </Button>
          <Button variant="secondary" disabled={!c.email_enabled} onClick={() => void test('email')}>
            <Send size={16} aria-hidden /> Test email
          </Button>
          <Button className="notify-save" disabled={saving} onClick={() => void save()}>
            {saved ? (
              <>
                <Check size={18} aria-hidden /> Saved
              </>
            ) : (
              'Save notifications'
            )}
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
