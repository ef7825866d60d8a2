import { useEffect, useState } from 'react';
import Check from 'lucide-react/icons/check';
import CreditCard from 'lucide-react/icons/credit-card';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Checkbox } from '../../components/Checkbox';
import { Input, Label } from '../../components/fields';
import { api } from '../../lib/api';
import { formatDateTime } from '../../lib/dates';
import { formatMoney } from '../../lib/format';
import { toast } from '../../lib/toast';

interface PaymentConfigReply {
  enabled: boolean;
  secret_key: string;
  secret_key_set?: boolean;
}

export interface CardPaymentRow {
  id: number;
  session_id: string;
  amount: number;
  currency: string;
  description: string | null;
  reference: string | null;
  status: string;
  url: string;
  created_at: string;
  paid_at: string | null;
}

/** What a payment row is about: its reference, else its description (an empty reference is kept). */
export const paymentSubject = (p: Pick<CardPaymentRow, 'reference' | 'description'>): string =>
  p.reference ?? p.description ?? '—';

export function PaymentStatusLabel({ status }: { status: string }) {
  const [text, tone] = status === 'paid' ? ['Paid', 'success-text'] : status === 'canceled' ? ['Canceled', 'danger-text'] : ['Pending', 'warning-text'];
  return <span className={`status-label ${tone}`}>{text}</span>;
}

export function PaymentSettings() {
  const { settings } = useApp();
  const [config, setConfig] = useState<PaymentConfigReply | null>(null);
  const [keyStored, setKeyStored] = useState(false);
  const [payments, setPayments] = useState<CardPaymentRow[]>([]);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [testing, setTesting] = useState(false);

  useEffect(() => {
    api.getPaymentConfig<PaymentConfigReply>().then(
      (c) => {
        setConfig({ enabled: c.enabled, secret_key: '' });
        setKeyStored(Boolean(c.secret_key_set));
      },
      () => undefined, // not the owner: the card stays away
    );
    api.listPayments<CardPaymentRow[]>(10).then(setPayments, () => undefined);
  }, []);
  if (!config) return null;

  const form = { enabled: config.enabled, secret_key: config.secret_key };
  const edit = (patch: Partial<PaymentConfigReply>) => {
    setConfig({ ...config, ...patch });
    setSaved(false);
  };

  async function save() {
    setSaving(true);
    try {
      await api.savePaymentConfig(form);
      if (form.secret_key) setKeyStored(true);
      setSaved(true);
    } catch (e) {
      toast.error(String(e));
    } finally {
      setSaving(false);
    }
  }

  async function test() {
    setTesting(true);
    try {
      await api.savePaymentConfig(form);
      if (form.secret_key) setKeyStored(true);
      await api.testPaymentKey();
      toast.success('Success — your Stripe key works.');
    } catch (e) {
      toast.error(`Stripe rejected the key: ${String(e)}`);
    } finally {
      setTesting(false);
    }
  }

  return (
    <Card>
      <CardHeader>
        <CardTitle>Card payments</CardTitle>
      </CardHeader>
      <CardContent className="stack">
        <p className="muted small">
          Take card payments through <strong>your own Stripe account</strong> — the money goes straight to you and your key stays on this
          computer. At checkout the customer pays on a secure Stripe page (open it here, or send them the link), so card numbers never
          touch this app.
        </p>
        <Checkbox
          checked={config.enabled}
          onChange={(enabled) => edit({ enabled })}
          label={
            <span className="inline-icon">
              <CreditCard size={16} aria-hidden /> Enable card payments
            </span>
          }
        />
        {config.enabled ? (
          <div className="field">
            <Label htmlFor="stripe-key">Stripe secret key</Label>
            <Input
              id="stripe-key"
              type="password"
              autoComplete="off"
              placeholder={keyStored ? 'A key is stored — type a new one to replace it' : 'sk_live_… (or sk_test_… while testing)'}
              value={config.secret_key}
              onChange={(e) => edit({ secret_key: e.target.value })}
            />
            <span className="muted small">
              Find it in your Stripe Dashboard → Developers → API keys. Use a test key (sk_test_…) to try the whole flow without
              charging real cards.
            </span>
          </div>
        ) : null}
        <div className="button-row">
          <Button disabled={saving} onClick={() => void save()}>
            {saved ? (
              <>
                <Check size={16} aria-hidden /> Saved
              </>
            ) : (
              'Save'
            )}
          </Button>
          <Button variant="secondary" disabled={!config.enabled || testing} onClick={() => void test()}>
            {testing ? 'Testing…' : 'Test key'}
          </Button>
        </div>
        {payments.length > 0 ? (
          <div className="separated">
            <h3 className="block-title">Recent card payments</h3>
            {payments.map((p) => (
              <div key={p.id} className="payment-row">
                <span className="strong nowrap">{formatMoney(p.amount / 100, settings.currency_symbol)}</span>
                <span className="truncate">{paymentSubject(p)}</span>
                <span className="muted small nowrap">{formatDateTime(p.paid_at ?? p.created_at)}</span>
                <PaymentStatusLabel status={p.status} />
              </div>
            ))}
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}
